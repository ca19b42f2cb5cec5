// The location page: shows the installation folder (the default one, the recorded one, or the one the
// command line names), checks its drive's free space and creates the folder on request.
#include <shlobj.h>

#include "archive/extract.h"
#include "base/ids.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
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
  // A folder named on the command line is shown as it was written: Next takes it, or says why not.
  SetDlgItemTextA(page, IDC_FOLDER, gChosenFolder[0] ? gChosenFolder : gInstallFolder);
}

UiText RefusalOf(FolderRule rule) {
  switch (rule) {
    case FolderRule::NotBelowARoot: return FolderNotBelowARoot;
    case FolderRule::NoRoom: return FolderTooLong;
    case FolderRule::Reserved: return FolderReserved;
    case FolderRule::Kept: break;
  }
  return UiTextCount;
}

// The same folder by its text, letter case and a final backslash aside.
bool SameFolderText(const char* a, const char* b) {
  char first[kPathSize], second[kPathSize];
  CopyText(first, sizeof first, a);
  CopyText(second, sizeof second, b);
  DropFinalBackslash(first);
  DropFinalBackslash(second);
  return CompareNoCase(first, second) == 0;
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
  if (!created) {
    ShowMessageBox(page, Text(CreateFolderFailed), MB_ICONWARNING);
    return false;
  }
  LogFormat("Created the installation folder %s", gInstallFolder);
  // A folder named on the command line was judged by its name before it was made, by the folders above
  // it that were there (engine/registry_records.h): judged once more on the hold itself, so that a link
  // put above it meanwhile cannot have led it into a folder of the system's or a user's.
  if (gChosenFolder[0] && IsReservedFolderPath(gInstallFolder)) {
    FormatText(gMessageBuffer, sizeof gMessageBuffer, Text(FolderReserved), gInstallFolder);
    ShowMessageBox(page, gMessageBuffer, MB_ICONERROR);
    return false;
  }
  return true;
}

int LocationButton(HWND page, int id) {
  if (id != IDC_NEXT) return id;
  if (gChosenFolder[0]) {
    if (!TakeChosenFolder(page)) return 0;
  } else {
    GetDlgItemTextA(page, IDC_FOLDER, gInstallFolder, int(sizeof gInstallFolder));
  }
  return SettleInstallFolder(page) ? IDC_NEXT : 0;
}
}  // namespace

bool TakeChosenFolder(HWND page) {
  UiText refusal = UiTextCount;
  const char* named = gChosenFolder;
  if (gRepairFlag) {
    // The recorded folder stays as the record spells it.
    if (SameFolderText(gInstallFolder, gChosenFolder)) return true;
    refusal = InstalledElsewhere;
    DropFinalBackslash(gInstallFolder);
    named = gInstallFolder;
  } else {
    char folder[kPathSize];  // with its final backslash, as the rules take a folder
    CopyText(folder, sizeof folder, gChosenFolder);
    DropFinalBackslash(folder);
    const bool fits = AppendText(folder, sizeof folder, "\\");
    refusal = RefusalOf(fits ? InstallFolderRule(folder) : FolderRule::NoRoom);
    if (refusal == UiTextCount) return CopyText(gInstallFolder, sizeof gInstallFolder, folder);
  }
  FormatText(gMessageBuffer, sizeof gMessageBuffer, Text(refusal), named);
  ShowMessageBox(page, gMessageBuffer, MB_ICONERROR);
  return false;
}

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
