// Extraction of a small package through the Win32 back end of the file access layer: contents, nested
// folders, time stamps on disk, and the protected folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive/block_pipeline.h"
#include "archive/extract.h"
#include "archive/package_reader.h"
#include "message_watcher.h"
#include "tests/host/package_fixture.h"
#include "windows_fixture.h"

namespace {
const uint64_t kStamp = 0x01DAB2C3D4E5F600ull;

uint64_t WriteTime(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME created{}, accessed{}, written{};
  if (h != INVALID_HANDLE_VALUE) {
    GetFileTime(h, &created, &accessed, &written);
    CloseHandle(h);
  }
  return (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
}  // namespace

// Alone, and with the worker that inflates the blocks ahead of the writes (a thread of the system's).
TEST(ExtractOnWindows, WritesEntriesWithTheirTimeStamps) {
  for (bool pipelined : {false, true}) {
  SCOPED_TRACE(pipelined ? "with the worker" : "alone");
  TakeMessageBoxes();
  WinTempFolder dir;
  std::vector<uint8_t> music = NoiseBytes(1500000, 7);  // two blocks
  std::vector<uint8_t> text = TextBytes(std::string(50000, 'q') + "end");
  std::vector<FixtureEntry> entries = {
      MakeEntry("data root\\audio\\music\\menu.mp3", music, kMethodZlib, kStamp),
      MakeEntry("data root\\empty.cfg", {}, kMethodZlib, kStamp + 10000000),
      MakeEntry("Zarlo.exe", NoiseBytes(3000, 1), kMethodStored, kStamp + 20000000),
      MakeEntry("data root\\gallery configurations\\default.cfg", TextBytes("packaged"), kMethodZlib, kStamp),
  };
  std::vector<uint8_t> archive = BuildArchive(entries);
  // The user's own configuration is never overwritten.
  MakeFolders(dir / "data root\\gallery configurations");
  WriteBytes(dir / "data root\\gallery configurations\\default.cfg", "the user's");

  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  EXPECT_EQ(pipelined && StartBlockPipeline(), pipelined);
  for (const FixtureEntry& e : entries) {
    ASSERT_TRUE(NextRecord());
    EXPECT_TRUE(ExtractEntry(nullptr, dir.folder().c_str(), kProtectedFolders, 3)) << e.name;
  }
  EXPECT_TRUE(ClosePackage());
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});

  EXPECT_EQ(ReadBytes(dir / "data root\\audio\\music\\menu.mp3"), Bytes(music));
  EXPECT_EQ(ReadBytes(dir / "data root\\empty.cfg"), "");
  EXPECT_EQ(ReadBytes(dir / "Zarlo.exe"), Bytes(entries[2].blocks[0].data));
  EXPECT_EQ(ReadBytes(dir / "data root\\gallery configurations\\default.cfg"), "the user's");
  EXPECT_EQ(WriteTime(dir / "data root\\audio\\music\\menu.mp3"), kStamp);
  EXPECT_EQ(WriteTime(dir / "data root\\empty.cfg"), kStamp + 10000000);
  EXPECT_EQ(WriteTime(dir / "Zarlo.exe"), kStamp + 20000000);
  }
}

TEST(ExtractOnWindows, ALockedTargetStopsWithTheCreateMessage) {
  TakeMessageBoxes();
  WinTempFolder dir;
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("Zarlo.exe", TextBytes("new"), kMethodZlib, kStamp)});
  WriteBytes(dir / "Zarlo.exe", "running");
  HANDLE running = CreateFileA((dir / "Zarlo.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  EXPECT_FALSE(ExtractEntry("Zarlo.exe", dir.folder().c_str(), kProtectedFolders, 3));
  ClosePackage();
  CloseHandle(running);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"Could not create a file that was asked for.\n\n"
                                                         "The file is called " +
                                                         dir.folder() + "Zarlo.exe"});
  EXPECT_EQ(ReadBytes(dir / "Zarlo.exe"), "running");
}

// A user whose temporary folder is named outside the system's code page (in Cyrillic here): the
// package opens (its reader may keep a file in that folder while it is open) and its files are
// extracted into a folder named so too. With UTF-8 as the code page every name is spelled; before
// Windows 10 1903 such a folder cannot be named by the ANSI calls.
TEST(ExtractOnWindows, ATemporaryFolderNamedOutsideTheCodePage) {
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "the code page cannot spell the folder's name: not checked";
  TakeMessageBoxes();
  WinTempFolder dir;
  const std::wstring temporary = Widen(dir.path()) + L"\\\u0412\u0440\u0435\u043c\u0435\u043d\u043d\u0430\u044f";
  const std::wstring game = temporary + L"\\\u0418\u0433\u0440\u0430";
  ASSERT_TRUE(CreateDirectoryW(temporary.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(game.c_str(), nullptr));
  ScopedVariable tmp(L"TMP", temporary), temp(L"TEMP", temporary);
  const std::vector<uint8_t> text = TextBytes("the game's settings");
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("data root\\settings.cfg", text, kMethodZlib, kStamp)});

  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  ASSERT_TRUE(RewindDirectory() && NextRecord());
  EXPECT_TRUE(ExtractEntry(nullptr, Utf8(game + L"\\").c_str(), kProtectedFolders, 3));
  EXPECT_TRUE(ClosePackage());
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(game + L"\\data root\\settings.cfg"), Bytes(text));
  // Nothing of the package's is left in the temporary folder once it is closed.
  EXPECT_EQ(FolderNames(temporary), std::vector<std::wstring>{L"\u0418\u0433\u0440\u0430"});
}
