// Loading system libraries by their full path, and the DLL search hardening.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/system_library.h"
#include "platform/text.h"
#include "windows_fixture.h"

TEST(SystemLibrary, LoadsFromTheSystemFolderOnly) {
  HMODULE version = LoadSystemLibrary("version.dll");
  ASSERT_NE(version, nullptr);
  EXPECT_NE(GetProcAddress(version, "GetFileVersionInfoSizeA"), nullptr);
  char loaded[MAX_PATH], system[MAX_PATH];
  GetModuleFileNameA(version, loaded, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_EQ(CompareNoCase(loaded, (std::string(system) + "\\version.dll").c_str()), 0) << loaded;
  FreeLibrary(version);

  // A library that exists only in the current folder is not found.
  WinTempFolder dir;
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  CopyFileA((std::string(system) + "\\version.dll").c_str(), (dir / "zarlo_planted.dll").c_str(), FALSE);
  SetCurrentDirectoryA(dir.path().c_str());
  EXPECT_EQ(LoadSystemLibrary("zarlo_planted.dll"), nullptr);
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(LoadSystemLibrary(std::string(300, 'x').c_str()), nullptr);  // a name that does not fit
}

TEST(SystemLibrary, HardeningLeavesSystemLibrariesLoadable) {
  HardenDllSearch();
  HMODULE shell = LoadLibraryA("uxtheme.dll");
  EXPECT_NE(shell, nullptr);
  if (shell) FreeLibrary(shell);
}

TEST(SystemLibrary, SpecialFolders) {
  char path[kPathSize];
  EXPECT_TRUE(GetSpecialFolderPath(0x1a /* CSIDL_APPDATA */, path));
  EXPECT_TRUE(IsFolder(path)) << path;
  EXPECT_FALSE(GetSpecialFolderPath(0x7e /* no such folder */, path));
  EXPECT_STREQ(path, "");

  // A folder the system names but that does not exist counts as none.
  const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key), ERROR_SUCCESS);
  char saved[MAX_PATH] = "";
  DWORD size = sizeof saved, type = REG_EXPAND_SZ;
  const bool had = RegQueryValueExA(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(saved), &size) == 0;
  const char missing[] = "C:\\zarlo no such desktop";
  RegSetValueExA(key, "Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing);
  const bool named = GetSpecialFolderPath(0x10 /* CSIDL_DESKTOPDIRECTORY */, path);
  if (had) RegSetValueExA(key, "Desktop", 0, type, reinterpret_cast<const BYTE*>(saved), size);
  else RegDeleteValueA(key, "Desktop");
  RegCloseKey(key);
  EXPECT_FALSE(named) << path;
  EXPECT_FALSE(IsFolder("C:\\zarlo no such desktop"));
  EXPECT_TRUE(GetSpecialFolderPath(0x10, path)) << "restored";
}
