// Wide-character paths, for the calls that must reach names outside the ANSI code page (the uninstaller's
// relaunch from a temporary folder named so), and the one way back from a path the system gives wide.
#pragma once
#include <windows.h>

constexpr size_t kWidePathSize = MAX_PATH;

// The ANSI text as wide text in a buffer of kWidePathSize; false (and an empty text) when it does not fit.
bool WidenPath(const char* path, wchar_t* wide);
// The wide path as ANSI text in a buffer of kPathSize; false (and an empty text) when it does not fit or
// the code page cannot spell it exactly. Never by best fit: a profile named with "Ł" would become the
// same name with "L", which may be another user's folder.
bool NarrowPath(const wchar_t* wide, char* path);
