// Finding and describing the setup program's dialogs from another process. A "page" is a visible,
// enabled top-level dialog (class #32770) that has a Next button (IDC_NEXT); a "message" is any other
// visible, enabled top-level dialog (a message box). A modal message box disables the page below it,
// so at any moment there is at most one enabled dialog: the one the user would be looking at.
#pragma once
#include <windows.h>

enum DialogKind { NoDialog = 0, PageDialog = 1, MessageDialog = 2 };

constexpr UINT kTextTimeoutMs = 2000;  // a hung target must not hang the driver

// The enabled dialog of another process, or null.
HWND FindActiveDialog(DialogKind* kind);
// Waits up to timeoutMs for an active dialog other than `after`. Returns it (kind set) or null.
HWND WaitForDialog(DWORD timeoutMs, HWND after, DialogKind* kind);
// The text of any window, also an edit control of another process; empty on failure.
void ReadWindowText(HWND hwnd, char* text, int capacity);
void ReadClassName(HWND hwnd, char* text, int capacity);
// Prints the dialog: kind, handle, caption, owner, focus and one line per control.
void DescribeDialog(HWND dialog, DialogKind kind);
// Lists every visible top-level window (for diagnosing a timeout).
void DescribeTopLevelWindows();
// First visible top-level window of a class, or null.
HWND FindTopLevelWindow(const char* className);
// Milliseconds since the first call (QueryPerformanceCounter).
double ElapsedMs();
