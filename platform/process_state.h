// Process-wide state: every variable the whole program shares lives here, defined in process_state.cpp
// (portable) and process_state_win32.cpp (the Windows handles).
#pragma once

// Shared 512-character buffer in which messages with a file name or a number are composed.
extern char gMessageBuffer[512];
// Caption of every message box, set by start-up before anything else runs.
extern char gCaption[64];
// An unattended run (/S): no window and no message box at all; what a window would say goes to the log.
extern bool gSilent;

#ifdef _WIN32
#include <windows.h>

extern HINSTANCE gInstance;        // the program's module: resources, dialogs, window classes
extern HWND gBackgroundWindow;     // owner of every page and message box; zero until it exists
#endif
