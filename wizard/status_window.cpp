// The small top-most status window of start-up, and the on-demand repaint of the background window.
#include "wizard/status_window.h"

#include <windows.h>

#include "platform/file_access.h"
#include "platform/process_state.h"

namespace {
// Registered on the first ShowStatusWindow; later registrations of the same name fail, and the
// first class stays in use.
const char kClassName[] = "StatusWindow";
HWND gStatusWindow;
// Starts empty so that a paint before ShowStatusWindow draws nothing; later only the caller's
// pointer is kept, so its text must outlive the window.
const char* gStatusWindowText = "";

// Only painting is handled: the text is drawn as one line centred both ways over the class's
// button-face background.
LRESULT CALLBACK StatusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, gStatusWindowText, -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EndPaint(window, &paint);
  return 0;
}
}  // namespace

// Always returns 1, even when the window could not be created; the window is owned by the
// background window.
int ShowStatusWindow(const char* text, int width, int height) {
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = StatusProc;
  wc.hInstance = gInstance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);  // a second registration fails harmlessly

  gStatusWindowText = text;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  gStatusWindow = CreateWindowExA(WS_EX_TOPMOST | WS_EX_WINDOWEDGE, kClassName, gCaption, WS_POPUP | WS_DLGFRAME, x,
                                  y, width, height, gBackgroundWindow, nullptr, gInstance, nullptr);
  if (gStatusWindow) {
    ShowWindow(gStatusWindow, SW_SHOWNORMAL);
    UpdateWindow(gStatusWindow);
  }
  return 1;
}

int CloseStatusWindow() {
  if (gStatusWindow) DestroyWindow(gStatusWindow);
  // Clearing the handle makes a second call do nothing.
  gStatusWindow = nullptr;
  return 1;
}

void RepaintBackground() {
  if (!gBackgroundWindow) return;  // a null window would repaint every window of the desktop
  InvalidateRect(gBackgroundWindow, nullptr, TRUE);
  // UpdateWindow paints at once instead of waiting for the message queue.
  UpdateWindow(gBackgroundWindow);
}
