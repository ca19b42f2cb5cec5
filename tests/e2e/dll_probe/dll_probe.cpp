// Test fixture of the DLL-safety scenario, deliberately without the setup programs' hardening.
//
//   dll_probe                 returns at once: with the same imports and manifest as the setup programs,
//                             it shows which DLLs Wine itself loads before a program's first statement
//   dll_probe NAME...         loads each NAME with a plain LoadLibraryA, as an unhardened program would;
//                             exit code: the number of names that loaded
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlwapi.h>

// One function of every DLL that the setup programs import, so that the loader brings in the same set.
// Kept reachable through a volatile table; never called.
void* volatile gImports[] = {
    reinterpret_cast<void*>(&InitCommonControlsEx), reinterpret_cast<void*>(&CoInitializeEx),
    reinterpret_cast<void*>(&SysAllocString),       reinterpret_cast<void*>(&ShellExecuteA),
    reinterpret_cast<void*>(&SHDeleteKeyA),         reinterpret_cast<void*>(&RegCloseKey),
    reinterpret_cast<void*>(&GetStockObject),       reinterpret_cast<void*>(&MessageBoxA),
};

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int loaded = gImports[0] ? 0 : 1;  // a volatile read keeps the table, and so the imports, in the build
  for (int i = 1; i < __argc; ++i)
    if (LoadLibraryA(__argv[i])) ++loaded;
  return loaded;
}
