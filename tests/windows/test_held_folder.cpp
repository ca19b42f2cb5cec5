// Held folders on the Win32 back end, with what Wine can show: real hard links, Unix symlinks to folders
// and files laid by run.sh in the scratch drive (Windows programs cannot make them under Wine), relative
// opens, and names outside the ANSI code page. Wine 8 follows a link even when it is asked for the link
// itself, so here every link is refused (left in place) where Windows would open, and delete, the link
// as itself; the host tests show the walking logic against links opened as themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/package_reader.h"
#include "engine/uninstall_run.h"
#include "message_watcher.h"
#include "platform/held_folder.h"
#include "tests/host/package_fixture.h"
#include "windows_fixture.h"

namespace {
PartName Part(const char* text) {
  PartName name;
  EXPECT_TRUE(MakePartName(text, strlen(text), &name)) << text;
  return name;
}

PartName WidePart(const wchar_t* text) {
  PartName name;
  name.length = uint32_t(wcslen(text));
  for (uint32_t i = 0; i < name.length; ++i) name.units[i] = text[i];
  return name;
}

const char* KindName(PartKind kind) {
  switch (kind) {
    case PartKind::Missing: return "missing";
    case PartKind::File: return "file";
    case PartKind::Folder: return "folder";
    case PartKind::Link: return "link";
    case PartKind::Other: return "other";
  }
  return "?";
}

// The scratch drive's link fixture (tests/windows/run.sh): victim (the user's folder) and inst (a game
// folder) with "folder link" -> ../victim, "file link.txt" -> ../victim/doc.txt, "loop" -> . and
// "up" -> .. (which holds the victim).
class HeldFolderOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* drive = getenv("ZARLO_SCRATCH_DRIVE");
    fixture = drive ? std::string(drive) + "\\links" : "";
    if (fixture.empty() || !PathExists(fixture + "\\inst\\loop")) GTEST_SKIP() << "run.sh lays the links";
    inst = fixture + "\\inst";
    TakeMessageBoxes();
  }
  void ExpectVictimWhole() {
    EXPECT_EQ(ReadBytes(fixture + "\\victim\\doc.txt"), "the user's");
    EXPECT_EQ(ReadBytes(fixture + "\\victim\\sub\\deep.txt"), "deeper");
  }
  void ExpectLinksKept() {
    for (const char* link : {"folder link", "file link.txt", "loop", "up"})
      EXPECT_NE(GetFileAttributesA((inst + "\\" + link).c_str()), INVALID_FILE_ATTRIBUTES) << link;
  }
  std::string fixture, inst;
};
}  // namespace

TEST_F(HeldFolderOnWindows, EveryCallSeesLinksAndPlainParts) {
  WriteBytes(inst + "\\plain.txt", "game");
  MakeFolders(inst + "\\plain folder");
  WriteBytes(inst + "\\plain folder\\inside.txt", "game");
  FolderHandle folder = HoldFolder((inst + "\\").c_str());
  ASSERT_NE(folder, nullptr);
  struct Case {
    const char* name;
    PartKind probed;
    bool held;              // HoldPart without create
    DeleteResult deleted;   // DeletePart, last of all
  };
  const Case cases[] = {
      {"PLAIN.TXT", PartKind::File, false, DeleteResult::Deleted},  // letter case does not matter
      {"plain folder", PartKind::Folder, true, DeleteResult::NotEmpty},
      {"folder link", PartKind::Link, false, DeleteResult::Refused},
      {"file link.txt", PartKind::Link, false, DeleteResult::Refused},
      {"loop", PartKind::Link, false, DeleteResult::Refused},
      {"up", PartKind::Link, false, DeleteResult::Refused},
      {"missing", PartKind::Missing, false, DeleteResult::Missing},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(KindName(ProbePart(folder, Part(c.name))), KindName(c.probed)) << c.name;
    PartKind found = PartKind::Other;
    FolderHandle part = HoldPart(folder, Part(c.name), false, &found);
    EXPECT_EQ(part != nullptr, c.held) << c.name << ": " << KindName(found);
    if (!part) EXPECT_STREQ(KindName(found), KindName(c.probed)) << c.name;
    ReleaseFolder(part);
    // A new file is never made where something of that name is, and never through a link.
    uint32_t error = 0;
    FileHandle file = CreatePartFile(folder, Part(c.name), &found, &error);
    EXPECT_EQ(file != nullptr, c.probed == PartKind::Missing) << c.name;
    CloseFile(file);
    if (c.probed == PartKind::Missing) DeletePart(folder, Part(c.name));
  }
  for (const Case& c : cases) EXPECT_EQ(int(DeletePart(folder, Part(c.name))), int(c.deleted)) << c.name;
  // The listing shows a link to a folder as a link; Wine lists a link to a file as a plain file.
  std::vector<std::string> listed;
  ListFolder(folder, [](const PartName& name, PartKind kind, void* context) {
    char text[kPathSize];
    PartNameText(name, text, sizeof text);
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(text) + " " + KindName(kind));
  }, &listed);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"file link.txt file", "folder link link", "loop link", "plain folder folder",
                                               "up link"}));
  ReleaseFolder(folder);
  DeleteTree(inst + "\\plain folder");
  ExpectVictimWhole();
  ExpectLinksKept();
}

// Hard links, as a mod manager lays them: a repair writes the game's bytes into a new file and the user's
// file keeps its own.
TEST_F(HeldFolderOnWindows, AHardLinkIsBrokenNeverWrittenInto) {
  WinTempFolder dir;
  WriteBytes(dir / "mine.txt", "the user's mod");
  MakeFolders(dir / "game\\data root");
  ASSERT_TRUE(CreateHardLinkA((dir / "game\\data root\\mod.dat").c_str(), (dir / "mine.txt").c_str(), nullptr));
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("data root\\mod.dat", TextBytes("the game's"))});
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  ASSERT_TRUE(NextRecord());
  EXPECT_TRUE(ExtractEntry(nullptr, (dir / "game\\").c_str(), nullptr, 0));
  ClosePackage();
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(dir / "game\\data root\\mod.dat"), "the game's");
  EXPECT_EQ(ReadBytes(dir / "mine.txt"), "the user's mod");
}

TEST_F(HeldFolderOnWindows, ExtractionThroughALinkFailsWithTheFileLayersMessage) {
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("folder link\\doc.txt", TextBytes("game")),
                                               MakeEntry("file link.txt", TextBytes("game")),
                                               MakeEntry("loop\\new.txt", TextBytes("game"))});
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  std::vector<std::string> expected;
  for (const char* name : {"folder link\\doc.txt", "file link.txt", "loop\\new.txt"}) {
    ASSERT_TRUE(NextRecord());
    EXPECT_FALSE(ExtractEntry(nullptr, (inst + "\\").c_str(), nullptr, 0)) << name;
    expected.push_back("Could not create a file that was asked for.\n\nThe file is called " + inst + "\\" + name);
  }
  ClosePackage();
  EXPECT_EQ(TakeMessageTexts(), expected);
  EXPECT_FALSE(PathExists(inst + "\\new.txt"));
  ExpectVictimWhole();
  ExpectLinksKept();
}

// The forced removal ends at once despite the loops, removes what is plainly the game's, and leaves
// every link (which it names as left) and everything behind them.
TEST_F(HeldFolderOnWindows, TheTreeRemovalNeverEntersALink) {
  MakeFolders(inst + "\\data\\deep");
  WriteBytes(inst + "\\data\\deep\\save.dat", "s");
  WriteBytes(inst + "\\top.txt", "t");
  RemovalReport report = {};
  RemoveFolderTree(inst.c_str(), &report);
  EXPECT_FALSE(PathExists(inst + "\\data"));
  EXPECT_FALSE(PathExists(inst + "\\top.txt"));
  EXPECT_EQ(report.left, 4u);  // the four links, refused
  ExpectLinksKept();
  ExpectVictimWhole();
  // A tree that is itself a link is not removed at all.
  report = RemovalReport{};
  RemoveFolderTree((inst + "\\folder link").c_str(), &report);
  EXPECT_EQ(report.left, 1u);
  EXPECT_STREQ(report.names[0], (inst + "\\folder link").c_str());
  ExpectVictimWhole();
}

// Names outside the ANSI code page come from the listing and go back to the system whole.
TEST_F(HeldFolderOnWindows, NamesOutsideTheCodePageAreRemovedToo) {
  WinTempFolder dir;
  const std::wstring base(dir.path().begin(), dir.path().end());
  ASSERT_TRUE(CreateDirectoryW((base + L"\\\u00dcn\u00efc\u00f8d\u00e9 \u2603").c_str(), nullptr));
  HANDLE h = CreateFileW((base + L"\\\u00dcn\u00efc\u00f8d\u00e9 \u2603\\\u65e5\u672c.txt").c_str(), GENERIC_WRITE, 0,
                         nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  FolderHandle folder = HoldFolder(dir.path().c_str());
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(int(DeletePart(folder, WidePart(L"\u00dcn\u00efc\u00f8d\u00e9 \u2603"))), int(DeleteResult::NotEmpty));
  EXPECT_TRUE(RemoveBelow(folder, nullptr, ""));
  ReleaseFolder(folder);
  EXPECT_EQ(GetFileAttributesW((base + L"\\\u00dcn\u00efc\u00f8d\u00e9 \u2603").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The run holds a game folder without sharing its deletion: nobody renames it away while a page waits.
// Its own deletion lets go of the hold and names it once more; when it stays (not empty), it is held
// again, the same folder.
TEST(GameFolderOnWindows, AHeldGameFolderCannotBeRenamedAwayAndGoesOnlyWhenEmpty) {
  WinTempFolder dir;
  const std::string game = dir / "Zarlo", moved = dir / "Moved";
  MakeFolders(game);
  WriteBytes(game + "\\mine.txt", "the user's");
  ASSERT_TRUE(HoldGameFolder(game.c_str()));
  EXPECT_FALSE(MoveFileA(game.c_str(), moved.c_str())) << "the held game folder was renamed";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(DeleteGameFolder(game.c_str()), DeleteResult::NotEmpty);
  ASSERT_TRUE(HeldGameFolder(game.c_str())) << "the folder that stays is held again";
  EXPECT_FALSE(MoveFileA(game.c_str(), moved.c_str()));
  ASSERT_TRUE(DeleteFileA((game + "\\mine.txt").c_str()));
  EXPECT_EQ(DeleteGameFolder(game.c_str()), DeleteResult::Deleted);
  EXPECT_FALSE(PathExists(game));
  EXPECT_FALSE(HeldGameFolder(game.c_str()));
}
