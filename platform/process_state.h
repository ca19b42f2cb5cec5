// Process-wide Windows handles that every Win32 part of the program shares.
#pragma once
#include <windows.h>

extern HINSTANCE gInstance;        // the program's module: resources, dialogs, window classes
extern HWND gBackgroundWindow;     // owner of every page and message box; zero until it exists
