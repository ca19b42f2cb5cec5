#include "platform/system_library.h"

#include <shlobj.h>

#include "platform/owned.h"
#include "platform/process_state.h"
#include "platform/text.h"

namespace {
// Loaded on demand by system DLLs; with an unrestricted search a copy beside the program would win.
const char* const kDemandLoaded[] = {"uxtheme.dll",  "dwmapi.dll",  "propsys.dll", "userenv.dll",
                                     "setupapi.dll", "apphelp.dll", "cryptbase.dll", "oleacc.dll",
                                     "clbcatq.dll",  "ntmarta.dll", "version.dll"};
constexpr DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
}  // namespace

void HardenDllSearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  SetDefaultDllDirectoriesCall restrict =
      FindLibraryCall<SetDefaultDllDirectoriesCall>(kernel, "SetDefaultDllDirectories");
  if (restrict && restrict(kSearchSystem32)) return;
  for (const char* name : kDemandLoaded) LoadSystemLibrary(name);
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[kPathSize];
  UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return nullptr;
  if (!AppendText(path, sizeof path, "\\") || !AppendText(path, sizeof path, name)) return nullptr;
  return LoadLibraryA(path);
}

// Asked by path, not through an item list: making and reading the list parses the whole path in the
// shell's namespace, four times the cost (milliseconds a call under Wine). Only a folder that exists
// counts, as it does for the item list.
bool GetSpecialFolderPathW(int csidl, wchar_t* path) {
  path[0] = 0;
  const DWORD attributes =
      SHGetFolderPathW(gBackgroundWindow, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK && path[0]
          ? GetFileAttributesW(path)
          : INVALID_FILE_ATTRIBUTES;
  const bool named = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!named) path[0] = 0;
  return named;
}

bool GetSpecialFolderPath(int csidl, char* path) {
  path[0] = 0;
  wchar_t wide[MAX_PATH];
  if (!GetSpecialFolderPathW(csidl, wide)) return false;
  // A folder whose name the ANSI code page cannot spell would be another folder's name.
  // (A UTF-8 code page spells every name and takes no such question.)
  BOOL lossy = FALSE;
  BOOL* ask = GetACP() == CP_UTF8 ? nullptr : &lossy;
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, path, int(kPathSize), nullptr, ask);
  if (n > 0 && !lossy) return true;
  path[0] = 0;
  return false;
}
