// The progress display on the background window. The install run keeps the thread busy between files,
// so every change is painted at once with UpdateWindow, and only the areas that changed are invalidated.
#include <windows.h>
#include <commctrl.h>

#include "engine/progress.h"
#include "platform/background_window.h"
#include "platform/text.h"
#include "platform/windows_state.h"
#include "resources/ids.h"
#include "wizard/status_window.h"

namespace {
HWND gProgressBar;
char gPercentText[8];
const char* gStatusText = " ";

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void RepaintArea(const RECT& area, bool erase) {
  InvalidateRect(gBackgroundWindow, &area, erase);
  UpdateWindow(gBackgroundWindow);
}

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
}  // namespace

bool ProgressBarExists() { return gProgressBar != nullptr; }
const char* PercentText() { return gPercentText; }
const char* StatusText() { return gStatusText; }

bool ShowProgress() {
  const int cx = ScreenWidth(), cy = ScreenHeight();
  gProgressBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, cx / 4, cy - 80, cx / 2, 15,
                                 gBackgroundWindow, reinterpret_cast<HMENU>(IDC_PROGRESS), gInstance, nullptr);
  if (!gProgressBar) return false;
  SendMessageA(gProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, gProgress.range));
  SendMessageA(gProgressBar, PBM_SETSTEP, 1, 0);
  gPercentText[0] = 0;
  RepaintBackground();
  return true;
}

// Only what changed is painted: the percent text when its figure moves, and the picture rows that have
// just turned to colour. Painting the whole picture after every entry would cost more than the copy.
bool UpdateProgress() {
  const int32_t rows = RowsDue(gProgress.bytesDone, gProgress.total, gProgress.range);
  if (rows > gProgress.revealedRows) {
    char percent[sizeof gPercentText];
    FormatText(percent, sizeof percent, "%d%%", PercentDone(gProgress.bytesDone, gProgress.total));
    if (lstrcmpA(percent, gPercentText) != 0) {
      CopyText(gPercentText, sizeof gPercentText, percent);
      const int cx = ScreenWidth(), cy = ScreenHeight();
      const RECT area = {3 * (cx / 4) + 8, cy - 80, 3 * (cx / 4) + 108, cy - 62};
      RepaintArea(area, true);
    }
    if (gProgressBar) SendMessageA(gProgressBar, PBM_SETPOS, WPARAM(rows), 0);
    if (gColourImage.header && gColourImage.header->bitCount == 24) {
      RevealRows(gColourImage, &gDisplayImage, gProgress.revealedRows, rows);
      RepaintArea(PictureRows(gProgress.revealedRows, rows), false);
      gProgress.revealedRows = rows;
    }
  }
  return true;
}

bool HideProgress() {
  if (gProgressBar) DestroyWindow(gProgressBar);
  gProgressBar = nullptr;
  RepaintBackground();
  return true;
}

void SetStatusText(const char* text) {
  gStatusText = text;
  RECT band;
  GetClientRect(gBackgroundWindow, &band);
  band.top = ScreenHeight() - 20;
  RepaintArea(band, true);
}
