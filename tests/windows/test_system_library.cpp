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
  {
    RedirectedShellFolder desktop(L"Desktop", L"C:\\zarlo no such desktop");
    ASSERT_TRUE(desktop.set());
    EXPECT_FALSE(GetSpecialFolderPath(0x10 /* CSIDL_DESKTOPDIRECTORY */, path)) << path;
  }
  EXPECT_FALSE(IsFolder("C:\\zarlo no such desktop"));
  EXPECT_TRUE(GetSpecialFolderPath(0x10, path)) << "restored";
}

// The code page the test program runs with is the one tests/windows/run.sh meant: the programs' manifest
// (beside the test program) asks for UTF-8, which Windows 10 1903 and later, and Wine, honour; without
// it the system's code page applies, as on older systems.
TEST(SystemLibrary, TheCodePageIsTheManifests) {
  if (RunsWithTheSystemsCodePage()) EXPECT_NE(GetACP(), UINT(CP_UTF8));
  else EXPECT_EQ(GetACP(), UINT(CP_UTF8));
}

// A shell folder whose name the code page cannot spell exactly is no folder at all: never the folder
// that best fit would make of it ("Lodz" for "Łódź", which may be another user's).
// With UTF-8 every name is spelled, but one that takes more than a path buffer's 260 bytes is refused.
TEST(SystemLibrary, SpecialFoldersNamedOutsideTheCodePage) {
  WinTempFolder dir;
  const std::wstring base = std::wstring(dir.path().begin(), dir.path().end());
  const struct {
    const char* what;
    std::wstring name;
    bool fitsUtf8;
  } cases[] = {
      {"a Polish name, which best fit spells Lodz", L"\u0141\u00f3d\u017a", true},
      {"a Cyrillic name", L"\u0418\u0433\u0440\u044b", true},
      {"a Cyrillic name of 120 letters, 240 bytes in UTF-8", std::wstring(120, L'\u0416'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring folder = base + L"\\" + c.name;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    char path[kPathSize] = "unchanged";
    bool named;
    {
      RedirectedShellFolder desktop(L"Desktop", folder);
      ASSERT_TRUE(desktop.set());
      named = GetSpecialFolderPath(0x10 /* CSIDL_DESKTOPDIRECTORY */, path);
    }
    if (GetACP() == CP_UTF8 && c.fitsUtf8) {
      EXPECT_TRUE(named);
      EXPECT_EQ(path, Utf8(folder));
    } else {
      EXPECT_FALSE(named) << path;
      EXPECT_STREQ(path, "");
    }
    RemoveDirectoryW(folder.c_str());
  }
}
