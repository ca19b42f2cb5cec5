// System libraries and folders: the DLL search hardening that runs before any other library is touched,
// loading a system DLL by its full path, and the shell's special folders.
#pragma once
#include <windows.h>

// Restricts the DLL search to the system folder, or (where the system cannot restrict it) loads by full
// path the libraries that system DLLs load on demand, so that none is taken from the program's folder.
void HardenDllSearch();
// Loads a DLL from the system folder only; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);
// A function of a loaded library, looked up at run time (for calls newer than the oldest system the
// programs start on); null when the library or the function is missing.
template <class Call>
Call FindLibraryCall(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
// The path of a shell special folder (CSIDL value) into a buffer of kPathSize; false, and an empty path,
// when the shell cannot name it or the ANSI code page cannot spell it exactly (see NarrowPath).
bool GetSpecialFolderPath(int csidl, char* path);
// The same as a wide path, in a buffer of MAX_PATH characters.
bool GetSpecialFolderPathW(int csidl, wchar_t* path);
