// Wide-character paths, for the calls that must reach names outside the ANSI code page (the uninstaller's
// relaunch from a temporary folder named so).
#pragma once
#include <windows.h>

constexpr size_t kWidePathSize = MAX_PATH;

// The ANSI text as wide text in a buffer of kWidePathSize; false (and an empty text) when it does not fit.
bool WidenPath(const char* path, wchar_t* wide);
