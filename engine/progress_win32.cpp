// The progress display on the background window. The install run keeps the thread busy between files, so
// nothing is painted unless it is painted here. A change is only noted (the new rows are turned to colour
// in the picture's copy); the noted areas are invalidated and painted together, with the bar's position,
// at most once per display frame and no sooner after the last paint than five times as long as that
// paint took: painting after every file would cost more than the copy under a busy X server, and a paint
// costs milliseconds under Wine (the bar's control alone redraws in full). The last state is painted
// when the display is hidden, before the next page shows.
#include <windows.h>
#include <commctrl.h>

#include "base/ids.h"
#include "engine/progress.h"
#include "platform/background_window.h"
#include "platform/process_state.h"
#include "platform/text.h"

namespace {
// What the screen shows, against what is due.
int32_t gPaintedRows;    // picture rows painted in colour (and the bar's position)
bool gPercentChanged;
bool gStatusChanged;

DWORD gFrameTicks = 16;  // one display frame, in milliseconds
DWORD gPaintEnd;         // when the last paint ended
DWORD gPaintGap;         // how long to wait after it

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// The band of the picture area that shows picture rows from..to-1, counted from the bottom.
RECT PictureRows(int32_t from, int32_t to) {
  RECT area;
  area.left = (ScreenWidth() - gDisplayImage.width) / 2;
  area.right = area.left + gDisplayImage.width;
  const int bottom = (ScreenHeight() - gDisplayImage.height) / 2 + gDisplayImage.height;
  area.top = bottom - to;
  area.bottom = bottom - from;
  return area;
}

// Repaints the strip of the bar and the percent text (full width), with whatever else is invalid.
void RepaintStrip() {
  const int cx = ScreenWidth(), cy = ScreenHeight();
  const RECT strip = {0, cy - 83, cx, cy - 62};
  InvalidateRect(gBackgroundWindow, &strip, TRUE);
  UpdateWindow(gBackgroundWindow);
}

// Paints what changed since the last paint; force paints now, even inside the wait.
void PaintDue(bool force) {
  const DWORD start = GetTickCount();
  if (!force && start - gPaintEnd < gPaintGap) return;
  const int cx = ScreenWidth(), cy = ScreenHeight();
  if (gStatusChanged) {
    const RECT band = {0, cy - 20, cx, cy};
    InvalidateRect(gBackgroundWindow, &band, TRUE);
    gStatusChanged = false;
  }
  if (gPercentChanged) {
    const RECT area = {3 * (cx / 4) + 8, cy - 80, 3 * (cx / 4) + 108, cy - 62};
    InvalidateRect(gBackgroundWindow, &area, TRUE);
    gPercentChanged = false;
  }
  const int32_t rows = gProgress.revealedRows;
  if (rows > gPaintedRows) {
    if (gColourImage.header && gColourImage.header->bitCount == 24) {
      const RECT area = PictureRows(gPaintedRows, rows);
      InvalidateRect(gBackgroundWindow, &area, FALSE);
    }
    if (gProgressBar) SendMessageA(gProgressBar, PBM_SETPOS, WPARAM(rows), 0);
    gPaintedRows = rows;
  }
  UpdateWindow(gBackgroundWindow);
  gPaintEnd = GetTickCount();
  gPaintGap = 5 * (gPaintEnd - start);
  if (gPaintGap < gFrameTicks) gPaintGap = gFrameTicks;
}
}  // namespace

// Without the background window (an unattended run) there is nothing to show: nothing is painted, and no
// repaint may be asked of a null window (that would repaint every window of the desktop).
bool ShowProgress() {
  if (!gBackgroundWindow) return false;
  const int cx = ScreenWidth(), cy = ScreenHeight();
  gProgressBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, cx / 4, cy - 80, cx / 2, 15,
                                 gBackgroundWindow, reinterpret_cast<HMENU>(IDC_PROGRESS), gInstance, nullptr);
  if (!gProgressBar) return false;
  SendMessageA(gProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, gProgress.range));
  SendMessageA(gProgressBar, PBM_SETSTEP, 1, 0);
  gPercentText[0] = 0;
  gPaintedRows = gProgress.revealedRows;
  HDC screen = GetDC(nullptr);
  const int hertz = GetDeviceCaps(screen, VREFRESH);  // 0 or 1 when the display does not say
  ReleaseDC(nullptr, screen);
  gFrameTicks = hertz > 1 ? DWORD(1000 / hertz) : 16;
  RepaintStrip();
  gPaintEnd = GetTickCount();
  gPaintGap = gFrameTicks;
  return true;
}

bool UpdateProgress() {
  if (!gBackgroundWindow) return false;
  const int32_t rows = RowsDue(gProgress.bytesDone, gProgress.total, gProgress.range);
  if (rows > gProgress.revealedRows) {
    char percent[sizeof gPercentText];
    FormatText(percent, sizeof percent, "%d%%", PercentDone(gProgress.bytesDone, gProgress.total));
    if (lstrcmpA(percent, gPercentText) != 0) {
      CopyText(gPercentText, sizeof gPercentText, percent);
      gPercentChanged = true;
    }
    if (gColourImage.header && gColourImage.header->bitCount == 24)
      RevealRows(gColourImage, &gDisplayImage, gProgress.revealedRows, rows);
    gProgress.revealedRows = rows;
  }
  PaintDue(false);
  return true;
}

bool HideProgress() {
  if (!gBackgroundWindow) return false;
  PaintDue(true);
  if (gProgressBar) DestroyWindow(gProgressBar);
  gProgressBar = nullptr;
  RepaintStrip();
  return true;
}

// During the copy the line waits for the next paint; outside it, it is painted at once.
void SetStatusText(const char* text) {
  gStatusText = text;
  if (!gBackgroundWindow) return;
  gStatusChanged = true;
  PaintDue(!gProgressBar);
}
