#include "app/startup.h"

#include <shellapi.h>

#include <cwchar>

#include "app/private_folder.h"
#include "base/ids.h"
#include "base/setup_kind.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "platform/background_window.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/wide_path.h"
#include "platform/process_state.h"
#include "platform/text.h"
#include "sysinfo/directx.h"
#include "wizard/pages.h"

namespace {
const char kRelaunchSwitch[] = "/FZVLQDVE";
constexpr uint32_t kLeastDirectX = 0x90003;  // 9.0c
char gDirectXMessage[1024];

// The relaunch works in wide characters, so that a user whose temporary folder is named outside the
// ANSI code page can uninstall too.
const wchar_t* FileNamePart(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  return name;
}

// Appends text to a path buffer of kWidePathSize; false, with the path unchanged, when it does not fit.
bool Append(wchar_t* path, const wchar_t* text) {
  size_t a = wcslen(path), b = wcslen(text);
  if (a + b >= kWidePathSize) return false;
  wmemcpy(path + a, text, b + 1);
  return true;
}

// Creates a folder that did not exist before below the temporary folder, private to the user who runs the
// program; an existing one is never reused.
bool CreateFreshFolder(const wchar_t* temporary, wchar_t* folder) {
  DWORD number = GetCurrentProcessId();
  for (int attempt = 0; attempt < 1000; ++attempt, ++number) {
    wchar_t name[32];
    wsprintfW(name, L"ZarloUninstall%u", unsigned(number));
    wcscpy(folder, temporary);
    if (!Append(folder, name)) return false;
    if (CreatePrivateFolder(folder)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// The file access layer's words for a file that could not be made, with its wide name.
void ShowRelaunchFailure(const wchar_t* name) {
  wchar_t text[kMessageSize];
  WidenPath(kCreateFailedText, text);
  size_t length = wcslen(text);
  length += MultiByteToWideChar(CP_ACP, 0, kFileIsCalledText, -1, text + length, int(kMessageSize - length)) - 1;
  lstrcpynW(text + length, name, int(kMessageSize - length));
  ShowMessageBoxW(nullptr, text, MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

// The program's path and the temporary folder (with its final backslash); false when either cannot be had.
bool ProgramAndTemporaryFolder(wchar_t* program, wchar_t* temporary) {
  program[0] = temporary[0] = 0;  // a call that fails may leave its buffer as it was
  const DWORD programLength = GetModuleFileNameW(nullptr, program, kWidePathSize);
  const DWORD temporaryLength = GetTempPathW(kWidePathSize, temporary);
  return programLength > 0 && programLength < kWidePathSize && temporaryLength > 0 &&
         temporaryLength < kWidePathSize;
}

// The relaunched copy cannot delete itself while it runs: the system removes it and its folder when
// Windows next starts. Only a copy that the uninstaller made itself (Temp\ZarloUninstall<n>\) qualifies.
void ScheduleRemovalOfOwnCopy() {
  wchar_t program[kWidePathSize], temporary[kWidePathSize], folder[kWidePathSize];
  if (!ProgramAndTemporaryFolder(program, temporary)) return;
  wcscpy(folder, program);
  wchar_t* name = const_cast<wchar_t*>(FileNamePart(folder));
  if (name == folder) return;
  name[-1] = 0;  // folder now names the program's folder
  const wchar_t* folderName = FileNamePart(folder);
  const size_t parentLength = size_t(folderName - folder);
  const wchar_t kPrefix[] = L"ZarloUninstall";
  const size_t prefixLength = wcslen(kPrefix);
  if (parentLength != wcslen(temporary) || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, folder,
                                                          int(parentLength), temporary, int(parentLength)) != CSTR_EQUAL)
    return;
  if (wcslen(folderName) < prefixLength || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, folderName,
                                                          int(prefixLength), kPrefix, int(prefixLength)) != CSTR_EQUAL)
    return;
  MoveFileExW(program, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExW(folder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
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
    gFirstInstallation = true;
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
    ShowMessageBox(gBackgroundWindow, Text(NotInstalled), MB_ICONERROR);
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
  wchar_t program[kWidePathSize], temporary[kWidePathSize], folder[kWidePathSize] = L"", copy[kWidePathSize];
  // Each failure is said, so the uninstaller never ends without a word.
  if (!ProgramAndTemporaryFolder(program, temporary)) {
    ShowRelaunchFailure(temporary);
    return true;
  }
  if (!CreateFreshFolder(temporary, folder)) {
    ShowRelaunchFailure(folder[0] ? folder : temporary);  // the folder it could not make
    return true;
  }
  wcscpy(copy, folder);
  if (!Append(copy, L"\\") || !Append(copy, FileNamePart(program))) {
    RemoveDirectoryW(folder);
    ShowRelaunchFailure(folder);
    return true;
  }
  // Never over a file that someone else put there first.
  if (!CopyFileW(program, copy, TRUE)) {
    // A copy cut short (a full drive) is the uninstaller's own: Windows removes it itself, Wine leaves it.
    // A file that was there first is not, and stays.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) DeleteFileW(copy);
    RemoveDirectoryW(folder);
    ShowRelaunchFailure(copy);
    return true;
  }
  // Nothing but the copy may be in the folder before it runs: anything else came from someone else (a
  // drive that keeps no permissions, or an administrator's doing). Only the copy goes, and the folder
  // when it is empty then.
  if (!FolderHoldsOnly(folder, FileNamePart(copy))) {
    DeleteFileW(copy);
    RemoveDirectoryW(folder);
    ShowRelaunchFailure(folder);
    return true;
  }
  wchar_t parameters[sizeof kRelaunchSwitch];
  WidenPath(kRelaunchSwitch, parameters);
  if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", copy, parameters, folder, SW_SHOWNORMAL)) <= 32) {
    DeleteFileW(copy);
    RemoveDirectoryW(folder);
    ShowRelaunchFailure(copy);
  }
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
  ShowMessageBox(nullptr, Text(refusal), MB_ICONERROR);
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
