// Driver commands that set up or watch the system around a run rather than its dialogs.
#pragma once
#include <windows.h>

// Creates HKEY_LOCAL_MACHINE\subKey if needed (in this 32-bit program's view, as the setup programs see it)
// and replaces its access list with one that lets everyone read it and nobody write to it. 0 done, 6 failed.
int DenyKeyWrites(const char* subKey);
// Says "watching", then for up to timeoutMs reports each visible top-level window of another process once, when it first
// appears: "seen HWND CLASS IMAGE" (IMAGE: the full path of the program that owns it). With a class name,
// stops once a window of that class has been seen (exit 0), else times out (exit 1).
int WatchWindows(DWORD timeoutMs, const char* untilClass);
// Starts PROGRAM (its command line: the program quoted, then ARGUMENTS as written) as a deployment tool
// would, and until it has ended reports every visible top-level window of another process that was not
// there before it started, once ("seen HWND CLASS IMAGE"); then "exit CODE" with the whole 32-bit exit
// code. A program still running after timeoutMs is ended ("timeout", exit 1).
int RunWatched(DWORD timeoutMs, const char* program, const char* arguments);
