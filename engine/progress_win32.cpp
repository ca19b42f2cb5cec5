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

RECT PictureArea() {
  RECT area;
  area.left = (ScreenWidth() - gDisplayImage.width) / 2;
  area.top = (ScreenHeight() - gDisplayImage.height) / 2;
  area.right = area.left + gDisplayImage.width;
  area.bottom = area.top + gDisplayImage.height;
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

bool UpdateProgress() {
  const int32_t rows = RowsDue(gProgress.bytesDone, gProgress.total, gProgress.range);
  if (rows > gProgress.revealedRows) {
    FormatText(gPercentText, sizeof gPercentText, "%d%%", PercentDone(gProgress.bytesDone, gProgress.total));
    const int cx = ScreenWidth(), cy = ScreenHeight();
    const RECT percent = {3 * (cx / 4) + 8, cy - 80, 3 * (cx / 4) + 108, cy - 62};
    RepaintArea(percent, true);
    if (gProgressBar) SendMessageA(gProgressBar, PBM_SETPOS, WPARAM(rows), 0);
    if (gColourImage.header && gColourImage.header->bitCount == 24) {
      RevealRows(gColourImage, &gDisplayImage, gProgress.revealedRows, rows);
      gProgress.revealedRows = rows;
    }
  }
  RepaintArea(PictureArea(), false);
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
