#include "platform/system_library.h"

#include <shlobj.h>

#include "platform/owned.h"
#include "platform/process_state.h"
#include "platform/text.h"
#include "platform/wide_path.h"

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
  wchar_t wide[MAX_PATH];
  path[0] = 0;
  return GetSpecialFolderPathW(csidl, wide) && NarrowPath(wide, path);
}
