// The full-screen background window: black, top-most, with the background picture, the notice line,
// the status line and, while copying, the framed progress bar. It owns the page fonts and pictures.
#pragma once
#include <windows.h>

#include "platform/bitmap_image.h"

constexpr UINT kStartMessage = WM_USER;

// What the window paints besides the picture; the progress display (engine/progress_win32.cpp) sets
// these and repaints.
extern HWND gProgressBar;        // the progress bar while copying, framed by the window; else null
extern char gPercentText[8];     // the percent figure beside the bar
extern const char* gStatusText;  // the status line

extern HFONT gTitleFont;
extern HFONT gBodyFont;
extern ImageRecord gColourImage;
extern ImageRecord gDisplayImage;

// What the start message runs (app/ passes the wizard): 1 when it destroyed the window itself, 0 when
// the window is to be destroyed.
using StartHandler = int (*)();

ATOM RegisterMainWindowClass();
HWND CreateMainWindow(int showCommand, StartHandler onStart);
void ShowHourglassCursor();
void ShowArrowCursor();
