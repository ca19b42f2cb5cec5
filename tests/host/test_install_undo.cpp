// A first installation whose copy fails: what the copy made goes again, deepest first, through held
// folders, and nothing that was there before the run goes with it (a folder of the user's, a file that the
// copy replaced, the file the copy stopped at, a link and what it leads to).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/package_reader.h"
#include "engine/install_state.h"
#include "engine/install_undo.h"
#include "engine/uninstall_run.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "platform/memory_blocks.h"
#include "temp_folder.h"
#include "tree_state.h"

namespace {
using Names = std::vector<std::string>;

void Put(const std::string& path, const std::string& bytes) {
  ASSERT_EQ(std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str()), 0);
  WriteAll(path, bytes);
}

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

const Names kPackage = {
    "UnInstall/Uninstall.exe",
    "Zarlo.exe",
    "data root/audio/music/menu.mp3",
    "data root/audio/voice.wav",
    "data root/levels/one.lvl",
    "data root/levels/two.lvl",
    "data root/system/lighting/static lighting/sun.cfg",
};

// Drive C: holds the game folder C:\Games\Zarlo (there before the run unless a case removes it) and the
// user's folder "victim".
class InstallUndo : public ::testing::Test {
 public:
  void SetUp() override {
    Host().driveC = drive.path();
    game = drive / "Games/Zarlo";
    Put(drive / "victim/doc.txt", "the user's");
    ASSERT_EQ(std::system(("mkdir -p '" + game + "'").c_str()), 0);
    CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
    gInstallFolderMade = 0;
  }
  void TearDown() override {
    ForgetMadeMarks();
    gInstallFolder[0] = 0;
    gInstallFolderMade = 0;
  }

  // One copy of the package as the install run makes it, marks kept, stopping at the first entry that
  // fails; before(i) runs before entry i. Returns the index it stopped at (the entry count when all went).
  size_t Copy(const std::function<void(size_t)>& before = nullptr, bool undo = true) {
    std::vector<FixtureEntry> fixture;
    for (const std::string& e : kPackage) fixture.push_back(MakeEntry(Backslashed(e), TextBytes("game: " + e)));
    const std::vector<uint8_t> archive = BuildArchive(fixture);
    EXPECT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
    EXPECT_TRUE(KeepMadeMarks(gPackage.header.entryCount));
    RewindDirectory();
    size_t index = 0;
    for (; index < kPackage.size(); ++index) {
      if (before) before(index);
      EXPECT_TRUE(NextRecord());
      EntryMade made;
      const bool extracted = ExtractEntry(nullptr, gInstallFolder, nullptr, 0, &made);
      NoteMade(uint32_t(index), made);
      if (!extracted) break;
    }
    if (index < kPackage.size() && undo) RemoveMadeEntries();
    ClosePackage();
    return index;
  }

  // Makes the create of entry `at` fail as a file in use does (the layer's create is refused).
  std::function<void(size_t)> FailAt(size_t at) {
    return [at](size_t i) {
      if (i == at) Host().openErrors.push_back(32);
    };
  }

  TempFolder drive;
  std::string game;
};
}  // namespace

TEST_F(InstallUndo, WhatTheFailedCopyMadeGoesAndWhatWasThereStays) {
  struct Case {
    const char* what;
    std::function<void(InstallUndo&)> lay;  // the game folder before the run
    size_t failAt;
  };
  const Case cases[] = {
      {"an empty game folder, the copy stopped half-way", [](InstallUndo&) {}, 4},
      {"an empty game folder, the copy stopped at its first entry", [](InstallUndo&) {}, 0},
      {"an empty game folder, the copy stopped at its last entry", [](InstallUndo&) {}, 6},
      {"the user's files in folders the package uses",
       [](InstallUndo& t) {
         Put(t.game + "/data root/mine.txt", "the user's");
         Put(t.game + "/data root/audio/music/own.mp3", "the user's music");
         Put(t.game + "/saves/slot1.sav", "a save");
       },
       5},
      {"empty folders of the package there before", [](InstallUndo& t) {
         ASSERT_EQ(std::system(("mkdir -p '" + t.game + "/data root/audio' '" + t.game + "/UnInstall'").c_str()), 0);
       },
       6},
      {"a link to the user's folder where the package has a folder",
       [](InstallUndo& t) { ASSERT_EQ(symlink((t.drive / "victim").c_str(), (t.game + "/data root").c_str()), 0); }, 2},
  };
  for (const Case& c : cases) {
    std::system(("rm -rf '" + game + "' && mkdir -p '" + game + "'").c_str());
    ResetHostRecord();
    Host().driveC = drive.path();
    ForgetMadeMarks();
    c.lay(*this);
    const Names before = TreeState(drive.path());
    EXPECT_EQ(Copy(FailAt(c.failAt)), c.failAt) << c.what;
    EXPECT_EQ(TreeState(drive.path()), before) << c.what;
  }
}

// A file that the copy replaced, and the file it stopped at, were there before: both stay.
TEST_F(InstallUndo, AFileThatWasThereBeforeStays) {
  Put(game + "/Zarlo.exe", "an earlier copy's");
  Put(game + "/data root/levels/one.lvl", "held by another program");
  const size_t stopped = Copy([](size_t i) {
    if (kPackage[i] == "data root/levels/one.lvl") Host().openErrors.push_back(32);
  });
  EXPECT_EQ(kPackage[stopped], "data root/levels/one.lvl");
  EXPECT_EQ(TreeState(game), (Names{
                                 "file /Zarlo.exe = game: Zarlo.exe",
                                 "folder /data root",
                                 "folder /data root/levels",
                                 "file /data root/levels/one.lvl = held by another program",
                             }));
}

// Back to the location page copies again: a second copy that fails takes away what the first one made.
TEST_F(InstallUndo, TheMarksOfEveryCopyOfTheRunCount) {
  const Names before = TreeState(drive.path());
  EXPECT_EQ(Copy(), kPackage.size());
  Put(game + "/Zarlo.exe", "damaged since");
  EXPECT_EQ(Copy(FailAt(3)), 3u);
  EXPECT_EQ(TreeState(drive.path()), before);
}

// Only entries the copy reached are looked at: what lies where a later entry would go is not the run's.
TEST_F(InstallUndo, WhatLiesWhereTheCopyDidNotReachStays) {
  Put(game + "/data root/levels/two.lvl", "there before");
  EXPECT_EQ(Copy(FailAt(2), true), 2u);
  EXPECT_EQ(TreeState(game), (Names{"folder /data root", "folder /data root/levels",
                                    "file /data root/levels/two.lvl = there before"}));
}

// The installation folder and the folders made above it go after the entries, while empty, and never
// a folder that was there before.
TEST_F(InstallUndo, TheFoldersMadeForTheInstallationFolderGoWhileEmpty) {
  struct Case {
    const char* what;
    int made;
    bool userFile;  // a file of the user's in C:\Games meanwhile
    bool gamesStays;
  };
  const Case cases[] = {
      {"both made", 2, false, false},
      {"only the game's folder made", 1, false, true},
      {"both made, the user put a file into the upper one", 2, true, true},
      {"none made", 0, false, true},
  };
  for (const Case& c : cases) {
    std::system(("rm -rf '" + drive / "Games" + "'").c_str());
    int made = 0;
    ASSERT_TRUE(CreateFolderPath("C:\\Games\\Zarlo", FolderMode::Folder, &made));
    EXPECT_EQ(made, 2) << c.what;
    if (c.userFile) Put(drive / "Games/notes.txt", "the user's");
    gInstallFolderMade = c.made;
    EXPECT_EQ(Copy(FailAt(3)), 3u) << c.what;
    RemoveMadeInstallFolder();
    EXPECT_EQ(PathExists(game), c.made == 0) << c.what;
    EXPECT_EQ(PathExists(drive / "Games"), c.gamesStays) << c.what;
    EXPECT_TRUE(PathExists(drive / "victim/doc.txt")) << c.what;
  }
}

// A destination that the copy itself had to make counts as made for the installation folder.
TEST_F(InstallUndo, ADestinationMadeByTheCopyCountsAsMadeForTheInstallationFolder) {
  std::system(("rm -rf '" + drive / "Games" + "'").c_str());
  EXPECT_EQ(Copy(FailAt(3)), 3u);
  EXPECT_EQ(gInstallFolderMade, 2);
  RemoveMadeInstallFolder();
  EXPECT_FALSE(PathExists(drive / "Games"));
  EXPECT_TRUE(PathExists(drive / "victim/doc.txt"));
}

// The record is two bytes an entry, whatever the entries hold, and a mark past it is never written.
TEST_F(InstallUndo, TheRecordIsBoundedByTheEntryCount) {
  const int32_t before = BytesAllocated();
  ASSERT_TRUE(KeepMadeMarks(100000));
  EXPECT_EQ(BytesAllocated() - before, 200000);
  ASSERT_TRUE(KeepMadeMarks(100000));  // a second copy of the run keeps the marks it has
  EXPECT_EQ(BytesAllocated() - before, 200000);
  NoteMade(100000, EntryMade{3, true, 0});
  NoteMade(0xFFFFFFFFu, EntryMade{3, true, 0});
}
