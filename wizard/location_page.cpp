// The location page: shows the fixed installation folder, checks its drive's free space and creates the
// folder on request.
#include <shlobj.h>

#include "archive/extract.h"
#include "base/ids.h"
#include "engine/install_state.h"
#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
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

// True when the folder is there (a file of that name counts) or was created: on the user's word when
// there is a page, at once without one. The folders made are counted for a first installation that
// fails (engine/install_undo.h).
bool FolderReady(HWND page) {
  // The folder is held for the whole run from here on (the copy works through that hold); anything else
  // of that name stops the copy with its message.
  PartKind found = PartKind::Missing;
  if (HoldGameFolder(gInstallFolder, nullptr, &found) || found != PartKind::Missing) return true;
  if (page && ShowMessageBox(page, Text(CreateFolderQuestion), MB_ICONQUESTION | MB_YESNO) != IDYES) return false;
  int made = 0;
  const bool created = HoldGameFolder(gInstallFolder, &made) != nullptr;
  gInstallFolderMade += made;
  if (created) {
    LogFormat("Created the installation folder %s", gInstallFolder);
    return true;
  }
  ShowMessageBox(page, Text(CreateFolderFailed), MB_ICONWARNING);
  return false;
}

int LocationButton(HWND page, int id) {
  if (id != IDC_NEXT) return id;
  GetDlgItemTextA(page, IDC_FOLDER, gInstallFolder, int(sizeof gInstallFolder));
  return SettleInstallFolder(page) ? IDC_NEXT : 0;
}
}  // namespace

bool SettleInstallFolder(HWND page) {
  DropFinalBackslash(gInstallFolder);
  if (!CheckFreeSpace(page, gInstallFolder) || !FolderReady(page)) return false;
  return AppendText(gInstallFolder, sizeof gInstallFolder, "\\");  // false: no room for the backslash
}

int CheckFreeSpace(HWND page, const char* folder) {
  char root[] = "C:\\";
  root[0] = folder[0];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!gDiskFreeQuery(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
    LogFormat("The free space of %s could not be asked for", root);  // no message: the page simply stays
    return 0;
  }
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
