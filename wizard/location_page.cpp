// The location page: shows the fixed installation folder, checks its drive's free space and creates the
// folder on request.
#include <shlobj.h>

#include "archive/extract.h"
#include "base/ids.h"
#include "engine/install_state.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/system_library.h"
#include "platform/text.h"
#include "wizard/page_dialog.h"
#include "wizard/pages.h"

DiskFreeQuery gDiskFreeQuery = GetDiskFreeSpaceA;

namespace {
constexpr uint64_t kFreeSpaceMinimumKiB = 30720;  // 30 MiB

void OpenLocation(HWND page) {
  if (gRepairFlag == 0) DefaultInstallFolder(gInstallFolder, sizeof gInstallFolder);
  else DropFinalBackslash(gInstallFolder);
  SetDlgItemTextA(page, IDC_FOLDER, gInstallFolder);
}

// True when the folder is there (a file of that name counts) or the user had it created.
bool FolderReady(HWND page) {
  if (FolderExists(gInstallFolder) || FileExists(gInstallFolder)) return true;
  if (ShowMessageBox(page, Text(CreateFolderQuestion), MB_ICONQUESTION | MB_YESNO) != IDYES) return false;
  if (CreateFolderPath(gInstallFolder, FolderMode::Folder)) return true;
  ShowMessageBox(page, Text(CreateFolderFailed), MB_ICONWARNING);
  return false;
}

int LocationButton(HWND page, int id) {
  if (id != IDC_NEXT) return id;
  GetDlgItemTextA(page, IDC_FOLDER, gInstallFolder, int(sizeof gInstallFolder));
  DropFinalBackslash(gInstallFolder);
  if (!CheckFreeSpace(page, gInstallFolder) || !FolderReady(page)) return 0;
  if (!AppendText(gInstallFolder, sizeof gInstallFolder, "\\")) return 0;  // no room for the backslash
  return IDC_NEXT;
}
}  // namespace

int CheckFreeSpace(HWND page, const char* folder) {
  char root[] = "C:\\";
  root[0] = folder[0];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!gDiskFreeQuery(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return 0;
  const uint64_t freeKiB = uint64_t(sectorsPerCluster) * bytesPerSector * freeClusters / 1024;
  if (freeKiB >= kFreeSpaceMinimumKiB) return 1;
  ShowMessageBox(page, Text(NoFreeSpace), MB_ICONERROR);
  return 0;
}

void DefaultInstallFolder(char* folder, size_t capacity) {
  char programFiles[kPathSize];
  CopyText(folder, capacity, GetSpecialFolderPath(CSIDL_PROGRAM_FILES, programFiles) ? programFiles : "C:\\Program Files");
  AppendText(folder, capacity, "\\");
  AppendText(folder, capacity, kMakerGroupFolder);
}

int ShowLocationPage() {
  static const PageBehaviour kLocationPage = {IDD_LOCATION, OpenLocation, LocationButton, nullptr};
  return RunPage(kLocationPage);
}
