#include "app/startup.h"

#include <shellapi.h>

#include <cwchar>

#include "app/private_folder.h"
#include "app/run_guard.h"
#include "base/exit_codes.h"
#include "base/ids.h"
#include "base/setup_kind.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "platform/background_window.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/owned.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "platform/text.h"
#include "platform/waiting_uninstaller.h"
#include "platform/wide_path.h"
#include "sysinfo/directx.h"
#include "wizard/pages.h"

namespace {
char gDirectXMessage[1024];

// The file access layer's words for a file that could not be made, with its wide name.
void ShowRelaunchFailure(const wchar_t* name) {
  wchar_t text[kMessageSize];
  WidenPath(kCreateFailedText, text);
  size_t length = wcslen(text);
  length += MultiByteToWideChar(CP_ACP, 0, kFileIsCalledText, -1, text + length, int(kMessageSize - length)) - 1;
  lstrcpynW(text + length, name, int(kMessageSize - length));
  ShowMessageBoxW(nullptr, text, MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

// A relaunch that cannot go on takes its copy and the copy's folder away again and says which file
// failed; true, as the relaunch has then ended the run.
bool AbandonCopy(RelaunchCopy* copy, const wchar_t* failed) {
  AbandonRelaunchCopy(copy);
  ShowRelaunchFailure(failed);
  return true;
}

// The program's path and the temporary folder of the relaunch (with its final backslash); false when
// either cannot be had.
bool ProgramAndTemporaryFolder(wchar_t* program, wchar_t* temporary) {
  program[0] = 0;  // a call that fails may leave its buffer as it was
  const DWORD programLength = GetModuleFileNameW(nullptr, program, kWidePathSize);
  return GetRelaunchTemporaryFolder(temporary) && programLength > 0 && programLength < kWidePathSize;
}

void PostStartMessage() { PostMessageA(gBackgroundWindow, kStartMessage, 0, 0); }

// The opening question's answer, in the log: whether the run goes on, and as what.
void GoOnOrEnd(bool goOn, const char* what) {
  if (goOn) {
    LogText(what);
    PostStartMessage();
  } else {
    LogText("The user chose not to go on");
    DestroyWindow(gBackgroundWindow);
  }
}

void AskFullSetupQuestion(const char* directXSentence) {
  if (gDirectXPacked < kLeastDirectX) {
    ComposeDirectXRefusal(directXSentence, gDirectXMessage, sizeof gDirectXMessage);
    LogMessage(gDirectXMessage);
    SetPageDescription(false, false, true, BackLabel, NextLabel, CancelLabel, ProductName, kKeepText,
                       IDC_CANCEL, IDB_PAGE_PICTURE);
    SetPageBodyText(gDirectXMessage);
    ShowMessagePage();
    DestroyWindow(gBackgroundWindow);
    return;
  }
  LogText(directXSentence);
  if (!ReadInstallLocation()) {
    gFirstInstallation = true;
    SetPageDescription(true, true, true, NoLabel, YesLabel, CancelLabel, ProductName, InstallQuestion, IDC_NEXT,
                       IDB_PAGE_PICTURE);
    GoOnOrEnd(ShowMessagePage() == IDC_NEXT, "Installing Zarlo");
    return;
  }
  SetPageDescription(true, true, true, RepairLabel, ExitLabel, kKeepText, ProductName, AlreadyInstalled, IDC_BACK,
                     IDB_PAGE_PICTURE);
  if (ShowMessagePage() != IDC_BACK) {
    GoOnOrEnd(false, nullptr);
    return;
  }
  ReadInstallLocation();
  gRepairFlag = gInstallFolder[0] ? 1 : 0;
  GoOnOrEnd(true, "Repairing Zarlo");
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
  GoOnOrEnd(ShowMessagePage() == IDC_NEXT, kSetupKind == Uninstaller ? "Uninstalling Zarlo" : "Installing the add-on");
}

const char* ExitCodeMeaning(int code) {
  switch (code) {
    case kExitDone: return "done";
    case kExitFailed: return "failed, as said above";
    case kExitNotInstalled: return "Zarlo is not installed";
    case kExitAnotherRun: return "another setup program of Zarlo is running";
    case kExitSystemRefused: return "this Windows or its DirectX cannot run Zarlo";
    case kExitBadCommandLine: return "a bad command line";
  }
  return "as the uninstaller's copy ended";
}
}  // namespace

void ChooseCaption() { CopyText(gCaption, sizeof gCaption, Text(kSetupKind == AddOnSetup ? AddOnCaption : SetupCaption)); }

bool RelaunchFromTemporaryFolder(const char* commandLine, const Switches& switches, int* exitCode) {
  *exitCode = kExitDone;
  if (kSetupKind != Uninstaller) return false;
  if (ContainsText(commandLine, kRelaunchSwitch)) return false;
  // Each failure is said, so the uninstaller never ends without a word; unattended, it is a failure.
  if (gSilent) *exitCode = kExitFailed;
  wchar_t program[kWidePathSize], temporary[kWidePathSize], failed[kWidePathSize];
  if (!ProgramAndTemporaryFolder(program, temporary)) {
    ShowRelaunchFailure(temporary);
    return true;
  }
  // The folder and the copy, made as themselves relative to the held temporary folder and held until the
  // copy has started (unattended, until it has ended).
  RelaunchCopy copy;
  if (!PrepareRelaunchCopy(program, temporary, GetCurrentProcessId(), &copy, failed)) {
    ShowRelaunchFailure(failed);
    return true;
  }
  // The copy gets the switches it was given (the log's path made absolute, since the copy starts in
  // another folder) and the relaunch switch.
  char passed[kPathSize + 32];
  wchar_t parameters[kPathSize + 32];
  if (!PassOnSwitches(switches, passed, sizeof passed - sizeof kRelaunchSwitch - 1) ||
      !AppendText(passed, sizeof passed, passed[0] ? " " : "") || !AppendText(passed, sizeof passed, kRelaunchSwitch) ||
      MultiByteToWideChar(CP_ACP, 0, passed, -1, parameters, int(kPathSize + 32)) <= 0) {
    return AbandonCopy(&copy, copy.copyPath);
  }
  // Unattended, the copy signals its success before it removes this program's file, which it can only
  // do once this program has ended.
  OwnedHandle succeeded(gSilent ? MakeCopySucceededSignal() : nullptr);
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof start;
  // Unattended, the uninstaller waits for its copy and ends with the copy's exit code: deployment tools
  // wait for the program they started, and read its code.
  start.fMask = gSilent ? SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI : 0;
  start.lpVerb = L"open";
  start.lpFile = copy.copyPath;
  start.lpParameters = parameters;
  start.lpDirectory = copy.folderPath;
  start.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&start)) {
    return AbandonCopy(&copy, copy.copyPath);
  }
  LogFormat("Started the uninstaller's copy in the temporary folder with %s", passed);
  if (!gSilent) return true;
  OwnedHandle process(start.hProcess);
  if (!process) {
    LogText("The uninstaller's copy could not be waited for");
    return true;
  }
  *exitCode = int(WaitForCopy(process.Get(), succeeded.Get()));
  if (*exitCode == kExitDone) LogText("The uninstaller's copy succeeded; it removes this program's file once it has ended");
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

void ShowSwitches() {
  char text[1024];  // only the setup program takes /D=
  FormatText(text, sizeof text, Text(SwitchesHelp), kSetupKind == FullSetup ? Text(FolderSwitchHelp) : "");
  ShowMessageBox(nullptr, text, MB_ICONINFORMATION);
}

bool EndsAtTheStart(const char* commandLine, Switches* switches, int* exitCode) {
  *exitCode = kExitDone;
  ReadSwitches(commandLine, switches, kSetupKind == FullSetup ? gChosenFolder : nullptr);
  if (switches->help) {  // shown even with /S: it was asked for, and nothing else is done
    ShowSwitches();
    return true;
  }
  gSilent = switches->silent;
  if (!OpenLogOfRun(switches, commandLine)) {
    *exitCode = kExitFailed;
    return true;
  }
  if (gSilent && switches->unknown[0]) {
    *exitCode = FinishRun(RefuseCommandLine(switches->unknown));
    return true;
  }
  return false;
}

bool EndsForAnotherRun(const char* commandLine, int* exitCode) {
  *exitCode = kExitDone;
  // The uninstaller leaves the guard to its copy, which could not run otherwise while the uninstaller
  // waits for it; it only looks whether another run holds the guard, so as to make no copy then.
  static HANDLE runGuard;  // this run's until it ends, when the system lets go of it
  const bool leavesItToItsCopy = kSetupKind == Uninstaller && !ContainsText(commandLine, kRelaunchSwitch);
  if (leavesItToItsCopy ? RunGuardIsFree() : (runGuard = TakeRunGuard()) != nullptr) return false;
  // Above everything: the other run's full-screen background window is top-most too. Unattended, in the
  // log only.
  ShowMessageBox(nullptr, Text(AnotherRun), MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
  if (gSilent) *exitCode = kExitAnotherRun;
  return true;
}

void RemoveEarlierUninstallerCopies() {
  wchar_t program[kWidePathSize];
  const DWORD length = GetModuleFileNameW(nullptr, program, kWidePathSize);
  if (length == 0 || length >= kWidePathSize) return;
  if (const int removed = RemoveEarlierCopies(program))
    LogFormat("Folders of earlier copies of the uninstaller removed from the temporary folder: %d", removed);
}

bool OpenLogOfRun(Switches* switches, const char* commandLine) {
  if (switches->logPath[0]) {
    // Absolute, so that the uninstaller's copy, which starts in another folder, appends to the same file.
    char full[kPathSize];
    const DWORD length = GetFullPathNameA(switches->logPath, sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full) CopyText(switches->logPath, sizeof switches->logPath, full);
    if (!OpenRunLog(switches->logPath)) {
      if (gSilent) return false;  // nothing could say why the run did nothing
      ShowNamedMessage(kCreateFailedText, switches->logPath);
    }
  }
  LogFormat("%s started with the command line: %s", gCaption, commandLine);
  if (switches->unknown[0] && !gSilent) LogFormat("Ignored (a run with windows reads no switch but these): %s", switches->unknown);
  return true;
}

int RefuseCommandLine(const char* unknown) {
  LogFormat("Refused: %s is no switch of this program (%s)", unknown,
            kSetupKind == FullSetup ? "/S, /LOG=PATH, /D=PATH, /?" : "/S, /LOG=PATH, /?");
  return kExitBadCommandLine;
}

int FinishRun(int exitCode) {
  // A run with windows always ends with 0: what happened is said in the lines before.
  if (gSilent) LogFormat("Result: %d (%s)", exitCode, ExitCodeMeaning(exitCode));
  else LogFormat("Ended with exit code %d", exitCode);
  CloseRunLog();
  return exitCode;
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
