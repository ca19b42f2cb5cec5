// Zarlo.exe: the sample game's program. It opens one window titled "Zarlo" with the game's name on a dusk
// sky and ends when the window is closed or Esc is pressed.
#include <windows.h>

namespace {

// Draws a fixed title screen in one window. WinMain registers the class, opens a window whose
// client area is kWidth by kHeight and centred on the screen, then runs the message loop.
// WindowProc sends painting to Paint, which fills the sky and lake with FillBand and writes both
// lines of text with DrawCentred. Everything is drawn again from the client size at each WM_PAINT,
// so nothing is kept between paints.
const char kClassName[] = "ZarloGame";
const int kIconId = 1;  // zarlo_game.rc
const int kWidth = 640, kHeight = 480;

void FillBand(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT band = {left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &band, brush);
  DeleteObject(brush);
}

void DrawCentred(HDC dc, const char* text, RECT area, int height, int weight, COLORREF colour) {
  // The negative height asks for a character height of that many pixels rather than a cell height.
  HFONT font = CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The previous font goes back into the DC before the new one is deleted, since a font still
  // selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT area;
  GetClientRect(window, &area);
  // A dusk sky in bands, deep blue at the top to rose at the horizon, then a dark lake.
  const int bands = 40;
  int horizon = area.bottom * 2 / 3;
  for (int i = 0; i < bands; ++i) {
    // Integer division makes each band end where the next starts, so the bands tile the sky
    // without gaps; with a 480-pixel client the horizon is at 320 and each band is 8 pixels high.
    int top = horizon * i / bands, bottom = horizon * (i + 1) / bands;
    // Colours run from RGB(14, 12, 44) at band 0 to RGB(209, 90, 122) at band 39.
    FillBand(dc, 0, top, area.right, bottom, RGB(14 + i * 5, 12 + i * 2, 44 + i * 2));
  }
  FillBand(dc, 0, horizon, area.right, area.bottom, RGB(16, 14, 40));
  SetBkMode(dc, TRANSPARENT);
  RECT title = {0, 0, area.right, horizon};
  DrawCentred(dc, "Zarlo", title, 96, FW_BOLD, RGB(255, 206, 120));
  RECT hint = {0, horizon, area.right, area.bottom};
  DrawCentred(dc, "Press Esc to leave", hint, 20, FW_NORMAL, RGB(170, 150, 200));
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers the whole window
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_SIZE:
      // The layout depends on the client size, so the whole client is invalidated on every resize,
      // without erasing.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  windowClass.hIconSm = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(kIconId), IMAGE_ICON, 16, 16, 0);
  windowClass.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) return 1;

  DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame = {0, 0, kWidth, kHeight};
  // Grows the rectangle by the frame and caption so that the client area, not the outer window, is
  // 640 by 480.
  AdjustWindowRect(&frame, style, FALSE);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A window larger than the screen would get a negative centre; it is pinned to the top-left
  // corner instead.
  HWND window = CreateWindowExA(0, kClassName, "Zarlo", style, x > 0 ? x : 0, y > 0 ? y : 0, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  // GetMessageA returns 0 on WM_QUIT, posted from WM_DESTROY, and -1 on failure; either ends the
  // loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
