// The full-screen background window. It owns the two page fonts and the two copies of the background
// picture from its creation to its destruction, and runs the wizard when the start message arrives.
#include "platform/background_window.h"

#include <commctrl.h>

#include "engine/progress.h"
#include "platform/file_access.h"
#include "platform/text.h"
#include "platform/windows_state.h"
#include "resources/ids.h"
#include "wizard/controller.h"
#include "wizard/ui_text.h"

// The page fonts and the two copies of the background picture. They are made on WM_CREATE and
// released on WM_DESTROY; between those two messages, other code reads them.
HFONT gTitleFont;
HFONT gBodyFont;
ImageRecord gColourImage;
ImageRecord gDisplayImage;

namespace {
const char kClassName[] = "ZODOvedIzudod";
constexpr COLORREF kNoticeColour = RGB(200, 200, 150);
constexpr COLORREF kTextColour = RGB(200, 200, 200);

// Returns a bold MS Sans Serif font with the given height. The caller owns it, and DeleteFonts
// releases the two kept in the globals.
HFONT MakePageFont(int height) {
  LOGFONTA font = {};
  font.lfHeight = height;
  font.lfWeight = FW_BOLD;
  font.lfOutPrecision = OUT_STROKE_PRECIS;
  font.lfClipPrecision = CLIP_STROKE_PRECIS;
  CopyText(font.lfFaceName, sizeof font.lfFaceName, "MS Sans Serif");
  return CreateFontIndirectA(&font);
}

// Nulls both globals after deleting them. A second call, or WM_CREATE before any font exists,
// therefore deletes nothing twice.
void DeleteFonts() {
  if (gTitleFont) DeleteObject(gTitleFont);
  if (gBodyFont) DeleteObject(gBodyFont);
  gTitleFont = gBodyFont = nullptr;
}

void PaintBackground(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT text;
  GetClientRect(window, &text);
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);

  // Only the picture's rows inside the area to paint are handed over (rows count from the bottom): the
  // progress display repaints a few rows at a time.
  const ImageRecord& picture = gDisplayImage;
  const int left = (cx - picture.width) / 2, top = (cy - picture.height) / 2, bottom = top + picture.height;
  // Example: with cy 768 and height 600, top is 84 and bottom is 684. A repaint of y 600 to 700
  // gives firstRow 0 (684 - 700 is clamped up) and endRow 84, which are the bottom 84 rows of the
  // picture.
  const int firstRow = bottom - paint.rcPaint.bottom < 0 ? 0 : bottom - paint.rcPaint.bottom;
  const int endRow = bottom - paint.rcPaint.top > picture.height ? picture.height : bottom - paint.rcPaint.top;
  // The picture is drawn only when the display has 8 or more bits per pixel and a picture has
  // loaded.
  if (GetDeviceCaps(dc, BITSPIXEL) >= 8 && picture.pixels && firstRow < endRow) {
    SetDIBitsToDevice(dc, left, top, picture.width, picture.height, 0, 0, firstRow, endRow - firstRow,
                      picture.pixels + firstRow * picture.stride,
                      reinterpret_cast<const BITMAPINFO*>(picture.header), DIB_RGB_COLORS);
  }

  HGDIOBJ previous = SelectObject(dc, gBodyFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kNoticeColour);
  text.top = cy - 47;
  DrawTextA(dc, Text(NoticeLine), -1, &text, DT_CENTER);
  SetTextColor(dc, kTextColour);
  text.top = cy - 20;
  DrawTextA(dc, StatusText(), -1, &text, DT_CENTER);
  SelectObject(dc, previous);

  RECT strip;
  strip.top = cy - 83;
  strip.bottom = cy - 62;
  // The strip runs 3 pixels past the band from cx/4 to 3cx/4 on each side. With cx 1024, it spans
  // 253 to 771.
  strip.left = cx / 4 - 3;
  strip.right = strip.left + cx / 2 + 6;
  if (ProgressBarExists()) {
    DrawEdge(dc, &strip, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    previous = SelectObject(dc, gBodyFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);
    RECT percent = {strip.right + 5, strip.top + 3, strip.right + 45, strip.bottom};
    DrawTextA(dc, PercentText(), -1, &percent, 0);
    SelectObject(dc, previous);
  } else {
    // With no progress bar, the strip's whole width is blackened, which wipes out any frame and
    // percent figure left from copying.
    strip.left = 0;
    strip.right = cx;
    FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Fonts left from an earlier window are deleted first, so that creating the window again
      // does not leak them.
      DeleteFonts();
      gTitleFont = MakePageFont(24);
      gBodyFont = MakePageFont(12);
      LoadBackgroundImages(IDB_BACKGROUND, &gColourImage, &gDisplayImage);
      // Registers the common control classes, which a progress bar window needs.
      InitCommonControls();
      return 0;
    case WM_DESTROY:
      DeleteFonts();
      FreeImage(&gColourImage);
      FreeImage(&gDisplayImage);
      // Ends the message loop once the window is gone.
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      PaintBackground(window);
      return 0;
    case kStartMessage:
      // When the wizard returns 0, the window is destroyed here. Any other value means the wizard
      // already destroyed it.
      if (RunWizard() == 0) DestroyWindow(window);
      return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

ATOM RegisterMainWindowClass() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  // The whole window is redrawn when its size changes. The stock black brush erases it before each
  // paint.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = BackgroundProc;
  wc.hInstance = gInstance;
  wc.hIcon = LoadIconA(gInstance, MAKEINTRESOURCEA(IDI_PROGRAM));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = "MyMainMenu";
  wc.lpszClassName = kClassName;
  return RegisterClassExA(&wc);
}

HWND CreateMainWindow(int showCommand) {
  // A top-most popup with no frame, covering the primary screen.
  HWND window = CreateWindowExA(WS_EX_TOPMOST, kClassName, gCaption, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, gInstance, nullptr);
  if (!window) return nullptr;
  ShowWindow(window, showCommand);
  // Paints the window at once, before the message loop starts.
  UpdateWindow(window);
  return window;
}

// The class cursor is the arrow, so the default window procedure brings the arrow back on the next
// WM_SETCURSOR over the window.
void ShowHourglassCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
void ShowArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }
