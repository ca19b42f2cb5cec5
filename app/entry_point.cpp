// The entry point: start-up in its fixed order, then the message loop until the background window is
// gone. Every path returns 0. The DirectX query, the slowest step, runs on a thread of its own from the
// start while the status window and the background window come up; the question waits for its answer.
// The user sees the same order: the status window, the background window, the question.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/startup.h"
#include "platform/background_window.h"
#include "platform/system_library.h"
#include "platform/windows_state.h"
#include "sysinfo/directx.h"
#include "wizard/status_window.h"

namespace {
DWORD WINAPI QueryDirectX(void* sentence) {
  *static_cast<const char**>(sentence) = DescribeDirectXVersion();
  return 0;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  HardenDllSearch();  // before any other library is touched
  gInstance = instance;
  ChooseCaption();
  if (RelaunchFromTemporaryFolder(commandLine)) return 0;
  if (!CheckWindowsVersion()) return 0;

  const char* directXSentence = nullptr;
  HANDLE query = CreateThread(nullptr, 0, QueryDirectX, &directXSentence, 0, nullptr);
  if (!query) QueryDirectX(&directXSentence);
  ShowStatusWindow(Text(Initialising), 400, 50);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  if (!previous && !RegisterMainWindowClass()) gBackgroundWindow = nullptr;
  else gBackgroundWindow = CreateMainWindow(showCommand);
  if (query) {
    WaitForSingleObject(query, INFINITE);
    CloseHandle(query);
  }
  if (!gBackgroundWindow) {
    CloseStatusWindow();
    return 0;
  }
  CloseStatusWindow();

  AskOpeningQuestion(directXSentence);
  RunMessageLoop();
  CoUninitialize();
  return 0;
}
