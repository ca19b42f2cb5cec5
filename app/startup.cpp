#include "app/startup.h"

#include <shellapi.h>

#include "app/setup_kind.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "platform/background_window.h"
#include "platform/file_access.h"
#include "platform/text.h"
#include "platform/windows_state.h"
#include "resources/ids.h"
#include "sysinfo/directx.h"
#include "wizard/pages.h"

namespace {
const char kRelaunchSwitch[] = "/FZVLQDVE";
constexpr uint32_t kLeastDirectX = 0x90003;  // 9.0c
char gDirectXMessage[1024];

bool ContainsText(const char* text, const char* part) {
  for (; *text; ++text) {
    size_t i = 0;
    while (part[i] && text[i] == part[i]) ++i;
    if (!part[i]) return true;
  }
  return false;
}

const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

// Creates a folder that did not exist before below the temporary folder; an existing one is never reused.
bool CreateFreshFolder(const char* temporary, char* folder) {
  DWORD number = GetCurrentProcessId();
  for (int attempt = 0; attempt < 1000; ++attempt, ++number) {
    if (!FormatText(folder, kPathSize, "%sZarloUninstall%u", temporary, unsigned(number))) return false;
    if (CreateDirectoryA(folder, nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// The relaunched copy cannot delete itself while it runs: the system removes it and its folder when
// Windows next starts. Only a copy that the uninstaller made itself (Temp\ZarloUninstall<n>\) qualifies.
void ScheduleRemovalOfOwnCopy() {
  char program[kPathSize], temporary[kPathSize], folder[kPathSize];
  const DWORD programLength = GetModuleFileNameA(nullptr, program, sizeof program);
  const DWORD temporaryLength = GetTempPathA(sizeof temporary, temporary);
  if (programLength == 0 || programLength >= sizeof program || temporaryLength == 0 ||
      temporaryLength >= sizeof temporary)
    return;
  CopyText(folder, sizeof folder, program);
  char* name = const_cast<char*>(FileNamePart(folder));
  if (name == folder) return;
  name[-1] = 0;  // folder now names the program's folder
  const char* folderName = FileNamePart(folder);
  char parent[kPathSize];
  CopyText(parent, sizeof parent, folder);
  parent[folderName - folder] = 0;  // the folder above, with its backslash
  char prefix[sizeof "ZarloUninstall"];
  CopyText(prefix, sizeof prefix, folderName);
  if (CompareNoCase(parent, temporary) != 0 || CompareNoCase(prefix, "ZarloUninstall") != 0) return;
  MoveFileExA(program, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExA(folder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void PostStartMessage() { PostMessageA(gBackgroundWindow, kStartMessage, 0, 0); }

void AskFullSetupQuestion(const char* directXSentence) {
  if (gDirectXPacked < kLeastDirectX) {
    FormatText(gDirectXMessage, sizeof gDirectXMessage, "%s, %s", directXSentence, Text(DirectXTooOld));
    SetPageDescription(false, false, true, BackLabel, NextLabel, CancelLabel, ProductName, kKeepText,
                       IDC_CANCEL, IDB_PAGE_PICTURE);
    SetPageBodyText(gDirectXMessage);
    ShowMessagePage();
    DestroyWindow(gBackgroundWindow);
    return;
  }
  if (!ReadInstallLocation()) {
    SetPageDescription(true, true, true, NoLabel, YesLabel, CancelLabel, ProductName, InstallQuestion, IDC_NEXT,
                       IDB_PAGE_PICTURE);
    if (ShowMessagePage() == IDC_NEXT) PostStartMessage();
    else DestroyWindow(gBackgroundWindow);
    return;
  }
  SetPageDescription(true, true, true, RepairLabel, ExitLabel, kKeepText, ProductName, AlreadyInstalled, IDC_BACK,
                     IDB_PAGE_PICTURE);
  if (ShowMessagePage() != IDC_BACK) {
    DestroyWindow(gBackgroundWindow);
    return;
  }
  ReadInstallLocation();
  gRepairFlag = gInstallFolder[0] ? 1 : 0;
  PostStartMessage();
}

// The uninstaller and the add-on work on the recorded folder, so they ask only when one is recorded; an
// empty record names no folder, so the game counts as not installed (nothing could be removed or added
// safely).
void AskRecordedInstallQuestion(UiText question) {
  if (!ReadInstallLocation() || !gInstallFolder[0]) {
    MessageBoxA(gBackgroundWindow, Text(NotInstalled), gCaption, MB_ICONERROR);
    DestroyWindow(gBackgroundWindow);
    return;
  }
  SetPageDescription(true, true, true, NoLabel, YesLabel, CancelLabel, ProductName, question, IDC_NEXT,
                     IDB_PAGE_PICTURE);
  if (ShowMessagePage() == IDC_NEXT) PostStartMessage();
  else DestroyWindow(gBackgroundWindow);
}
}  // namespace

void ChooseCaption() { CopyText(gCaption, sizeof gCaption, Text(kSetupKind == AddOnSetup ? AddOnCaption : SetupCaption)); }

bool RelaunchFromTemporaryFolder(const char* commandLine) {
  if (kSetupKind != Uninstaller) return false;
  if (ContainsText(commandLine, kRelaunchSwitch)) {
    ScheduleRemovalOfOwnCopy();
    return false;
  }
  char program[kPathSize], temporary[kPathSize], folder[kPathSize], copy[kPathSize];
  const DWORD programLength = GetModuleFileNameA(nullptr, program, sizeof program);
  const DWORD temporaryLength = GetTempPathA(sizeof temporary, temporary);
  if (programLength == 0 || programLength >= sizeof program || temporaryLength == 0 ||
      temporaryLength >= sizeof temporary)
    return true;
  if (!CreateFreshFolder(temporary, folder)) return true;
  if (!FormatText(copy, sizeof copy, "%s\\%s", folder, FileNamePart(program))) return true;
  CopyFileA(program, copy, FALSE);
  ShellExecuteA(nullptr, "open", copy, kRelaunchSwitch, folder, SW_SHOWNORMAL);
  return true;
}

UiText VersionRefusal(DWORD platformId, DWORD major, DWORD minor) {
  if (platformId == VER_PLATFORM_WIN32s) return NoWin32s;
  if (platformId == VER_PLATFORM_WIN32_WINDOWS && major == 4 && minor == 0) return NoWindows95;
  if (platformId == VER_PLATFORM_WIN32_NT && major == 3) return NoWindowsNT3;
  return UiTextCount;
}

bool CheckWindowsVersion() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;  // 148
  GetVersionExA(&version);
  const UiText refusal = VersionRefusal(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
  if (refusal == UiTextCount) return true;
  MessageBoxA(nullptr, Text(refusal), gCaption, MB_ICONERROR);
  return false;
}

void AskOpeningQuestion(const char* directXSentence) {
  switch (kSetupKind) {
    case FullSetup:
      AskFullSetupQuestion(directXSentence);
      break;
    case Uninstaller:
      AskRecordedInstallQuestion(UninstallQuestion);
      break;
    case AddOnSetup:
      AskRecordedInstallQuestion(InstallQuestion);
      break;
  }
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(gBackgroundWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
