// The entry point: start-up in its fixed order, then the message loop until the background window is
// gone. A run with windows returns 0. The DirectX query, the slowest step, runs on a thread of its own from
// the start while the status window and the background window come up; the question waits for its answer.
// The user sees the same order: the status window, the background window, the question.
//
// An unattended run (/S) shows nothing at all: after the same checks it runs its setup kind's sequence
// straight away and returns that sequence's exit code (base/exit_codes.h).
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/startup.h"
#include "base/exit_codes.h"
#include "platform/background_window.h"
#include "platform/command_line.h"
#include "platform/owned.h"
#include "platform/process_state.h"
#include "platform/system_library.h"
#include "sysinfo/directx.h"
#include "wizard/controller.h"
#include "wizard/status_window.h"

namespace {
DWORD WINAPI QueryDirectX(void* sentence) {
  *static_cast<const char**>(sentence) = DescribeDirectXVersion();
  return 0;
}

int RunWithWindows(HINSTANCE previous, int showCommand) {
  const char* directXSentence = nullptr;
  OwnedHandle query(CreateThread(nullptr, 0, QueryDirectX, &directXSentence, 0, nullptr));
  if (!query) QueryDirectX(&directXSentence);
  ShowStatusWindow(Text(Initialising), 400, 50);
  ComApartment apartment;
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  if (!previous && !RegisterMainWindowClass()) gBackgroundWindow = nullptr;
  else gBackgroundWindow = CreateMainWindow(showCommand, RunWizard);
  if (query) {
    WaitForSingleObject(query.Get(), INFINITE);
    query.Reset();
  }
  if (!gBackgroundWindow) {
    CloseStatusWindow();
    return 0;
  }
  CloseStatusWindow();

  AskOpeningQuestion(directXSentence);
  RunMessageLoop();
  return 0;
}

int RunWithoutWindows() {
  ComApartment apartment;  // the shortcuts are made through the shell's link object
  return RunUnattended();
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  HardenDllSearch();  // before any other library is touched
  gInstance = instance;
  ChooseCaption();
  Switches switches;
  int exitCode = 0;
  if (EndsAtTheStart(commandLine, &switches, &exitCode)) return exitCode;
  if (EndsForAnotherRun(commandLine, &exitCode)) return FinishRun(exitCode);
  RemoveEarlierUninstallerCopies();
  if (RelaunchFromTemporaryFolder(commandLine, switches, &exitCode)) return FinishRun(exitCode);
  if (!CheckWindowsVersion()) return FinishRun(gSilent ? kExitSystemRefused : 0);
  return FinishRun(gSilent ? RunWithoutWindows() : RunWithWindows(previous, showCommand));
}
