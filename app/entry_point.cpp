// The entry point: start-up in its fixed order, then the message loop until the background window is
// gone. Every path returns 0.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/startup.h"
#include "platform/background_window.h"
#include "platform/system_library.h"
#include "platform/windows_state.h"
#include "sysinfo/directx.h"
#include "wizard/status_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  HardenDllSearch();  // before any other library is touched
  gInstance = instance;
  ChooseCaption();
  if (RelaunchFromTemporaryFolder(commandLine)) return 0;
  if (!CheckWindowsVersion()) return 0;

  ShowStatusWindow(Text(Initialising), 400, 50);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  const char* directXSentence = DescribeDirectXVersion();
  if (!previous && !RegisterMainWindowClass()) {
    CloseStatusWindow();
    return 0;
  }
  gBackgroundWindow = CreateMainWindow(showCommand);
  if (!gBackgroundWindow) return 0;
  CloseStatusWindow();

  AskOpeningQuestion(directXSentence);
  RunMessageLoop();
  CoUninitialize();
  return 0;
}
