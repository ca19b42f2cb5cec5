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
}
