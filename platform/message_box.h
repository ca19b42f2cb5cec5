// Every message box of the programs outside the file access layer (start-up's refusals, the pages'
// questions, the corrupt package): noted in the run's log, and shown unless the run is unattended. An
// unattended run shows nothing and takes the answer that stops: OK, or No to a question.
#pragma once
#include <windows.h>

// A box with the caption, owned by owner (null: none); style as MessageBoxA takes it. Returns the answer.
int ShowMessageBox(HWND owner, const char* text, UINT style);
// The same for a text in wide characters (a name that the code page cannot spell).
int ShowMessageBoxW(HWND owner, const wchar_t* text, UINT style);
