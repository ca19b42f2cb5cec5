// Held folders with real links: Linux opens a symbolic link as itself exactly where Windows opens a
// reparse point as itself (O_NOFOLLOW, AT_SYMLINK_NOFOLLOW), and hard links behave alike, so every
// operation below a game folder is tried here against folder links, file links, hard links and loops.
// The test's drive C: is a temporary folder holding the game's folders and a folder of the user's
// (victim) that must come out of every operation byte for byte as it went in.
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
#include "engine/uninstall_run.h"
#include "package_fixture.h"
#include "platform/held_folder.h"
#include "platform/host_record.h"
#include "temp_folder.h"
#include "tree_state.h"

namespace {
using Names = std::vector<std::string>;

void MakeFolders(const std::string& path) { ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0); }
void Put(const std::string& path, const std::string& bytes) {
  MakeFolders(path.substr(0, path.rfind('/')));
  WriteAll(path, bytes);
}
bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
nlink_t LinkCount(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

const char kCreateFailed[] = "Could not create a file that was asked for.\n\nThe file is called ";

// Drive C: holds Games\Zarlo (the game), victim (the user's own folder) and Programs.
class HeldFolders : public ::testing::Test {
 public:
  void SetUp() override {
    Host().driveC = drive.path();
    game = drive / "Games/Zarlo";
    victim = drive / "victim";
    MakeFolders(game);
    Put(victim + "/doc.txt", "the user's");
    Put(victim + "/audio/theme.wav", "the user's too");
    Put(victim + "/sub/deep.txt", "deeper");
    MakeFolders(victim + "/empty");
    before = TreeState(victim);
  }
  void TearDown() override { gInstallFolder[0] = 0; }

  void Link(const std::string& target, const std::string& at) {
    MakeFolders(at.substr(0, at.rfind('/')));
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
  }
  void HardLink(const std::string& target, const std::string& at) {
    MakeFolders(at.substr(0, at.rfind('/')));
    ASSERT_EQ(link(target.c_str(), at.c_str()), 0) << at;
  }
  void ExpectVictimWhole(const std::string& what) { EXPECT_EQ(TreeState(victim), before) << what; }

  // Extracts the entries in one open package into the game folder, calling between(i) before entry i.
  std::vector<bool> Extract(const Names& entries, const std::function<void(size_t)>& between = nullptr) {
    std::vector<FixtureEntry> fixture;
    for (const std::string& e : entries) fixture.push_back(MakeEntry(Backslashed(e), TextBytes("game: " + e)));
    std::vector<uint8_t> archive = BuildArchive(fixture);
    std::vector<bool> results;
    EXPECT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
    RewindDirectory();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (between) between(i);
      EXPECT_TRUE(NextRecord());
      results.push_back(ExtractEntry(nullptr, "C:\\Games\\Zarlo\\", nullptr, 0));
    }
    ClosePackage();
    return results;
  }

  // Lays out the game's files with a manifest naming them (itself last) and records the folder.
  void Install(const Names& files) {
    std::string manifest;
    for (const std::string& f : files) {
      Put(game + "/" + f, "game: " + f);
      manifest += Backslashed(f) + "\r\n";
    }
    Put(game + "/uninstall/manifest.txt", manifest + "uninstall\\manifest.txt\r\n");
    CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
  }

  TempFolder drive;
  std::string game, victim;
  Names before;
};
}  // namespace

// Extraction, first installation and repair: an entry whose path meets a link fails with the file
// layer's message naming it; a hard link is broken, never written into.
TEST_F(HeldFolders, ExtractionNeverPassesALink) {
  struct Case {
    const char* what;
    std::function<void(HeldFolders&)> lay;
    Names entries;
    std::vector<bool> extracted;
    std::function<void(size_t)> between;
  };
  HeldFolders& t = *this;
  const Case cases[] = {
      {"a folder link as the deepest existing part", [](HeldFolders& f) { f.Link(f.victim + "/audio", f.game + "/data root/audio"); },
       {"data root/audio/new/theme.wav"}, {false}, nullptr},
      {"a folder link in the middle of the path", [](HeldFolders& f) { f.Link(f.victim, f.game + "/data root"); },
       {"data root/audio/theme.wav"}, {false}, nullptr},
      {"a folder link as the game folder's child", [](HeldFolders& f) { f.Link(f.victim, f.game + "/data root"); },
       {"data root/doc.txt"}, {false}, nullptr},
      {"a file link as the entry", [](HeldFolders& f) { f.Link(f.victim + "/doc.txt", f.game + "/readme.txt"); },
       {"readme.txt"}, {false}, nullptr},
      {"a link that leads nowhere as the entry", [](HeldFolders& f) { f.Link(f.victim + "/none.txt", f.game + "/readme.txt"); },
       {"readme.txt"}, {false}, nullptr},
      {"a link loop on the way", [](HeldFolders& f) { f.Link(".", f.game + "/loop"); }, {"loop/x.txt"}, {false}, nullptr},
      {"a folder swapped for a link between two entries", [](HeldFolders&) {},
       {"data root/audio/a.wav", "data root/audio/theme.wav"}, {true, true},
       [&t](size_t i) {
         if (i != 1) return;
         ASSERT_EQ(rename((t.game + "/data root/audio").c_str(), (t.game + "/moved").c_str()), 0);
         t.Link(t.victim + "/audio", t.game + "/data root/audio");
       }},
  };
  for (const Case& c : cases) {
    std::system(("rm -rf '" + game + "' && mkdir -p '" + game + "'").c_str());
    c.lay(*this);
    ResetHostRecord();
    Host().driveC = drive.path();
    EXPECT_EQ(Extract(c.entries, c.between), c.extracted) << c.what;
    Names messages;
    for (size_t i = 0; i < c.entries.size(); ++i)
      if (!c.extracted[i]) messages.push_back(kCreateFailed + ("C:\\Games\\Zarlo\\" + Backslashed(c.entries[i])));
    EXPECT_EQ(Host().messages, messages) << c.what;
    ExpectVictimWhole(c.what);
  }
  // The entry after the swap went into the folder the first one went into, wherever it is now.
  EXPECT_EQ(ReadAll(game + "/moved/theme.wav"), "game: data root/audio/theme.wav");
}

TEST_F(HeldFolders, RepairBreaksHardLinksAndRestoresTheGamesFiles) {
  Put(game + "/Zarlo.exe", "damaged");
  HardLink(victim + "/doc.txt", game + "/data root/mods/doc.txt");
  HardLink(victim + "/audio/theme.wav", game + "/theme.wav");
  EXPECT_EQ(Extract({"Zarlo.exe", "data root/mods/doc.txt", "theme.wav"}), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(Host().messages.empty());
  for (const char* name : {"Zarlo.exe", "data root/mods/doc.txt", "theme.wav"}) {
    EXPECT_EQ(ReadAll(game + "/" + name), std::string("game: ") + name) << name;
    EXPECT_EQ(LinkCount(game + "/" + name), 1u) << name << " is still a hard link";
  }
  ExpectVictimWhole("after the repair");
}

TEST_F(HeldFolders, AProtectedEntryThatIsALinkIsNeitherKeptNorFollowed) {
  const char* const skip[] = {"data root\\gallery templates\\"};
  Link(victim + "/doc.txt", game + "/data root/gallery templates/frame.tpl");
  Put(game + "/data root/gallery templates/mine.tpl", "the user's template");
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("data root\\gallery templates\\frame.tpl", TextBytes("game")),
                                               MakeEntry("data root\\gallery templates\\mine.tpl", TextBytes("game"))});
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  ASSERT_TRUE(NextRecord());
  EXPECT_FALSE(ExtractEntry(nullptr, "C:\\Games\\Zarlo\\", skip, 1));
  ASSERT_TRUE(NextRecord());
  EXPECT_TRUE(ExtractEntry(nullptr, "C:\\Games\\Zarlo\\", skip, 1));  // a real file there is kept
  ClosePackage();
  EXPECT_EQ(Host().messages, Names{kCreateFailed + std::string("C:\\Games\\Zarlo\\data root\\gallery templates\\frame.tpl")});
  EXPECT_EQ(ReadAll(game + "/data root/gallery templates/mine.tpl"), "the user's template");
  ExpectVictimWhole("protected entries");
}

// The uninstall run: the manifest walk, the emptied folders, the application data. Names whose path
// meets a link hold nothing of the game; a link named by the manifest goes as the link.
TEST_F(HeldFolders, TheUninstallRunNeverPassesALink) {
  struct Case {
    const char* what;
    std::function<void(HeldFolders&)> lay;
    Names left;  // the game folder afterwards ("V" stands for the user's folder)
  };
  const Case cases[] = {
      {"a folder link in a manifest name's path", [](HeldFolders& f) { f.Link(f.victim + "/audio", f.game + "/data root/audio"); },
       {"folder /data root", "link /data root/audio -> V/audio"}},
      {"a folder link as the game folder's child", [](HeldFolders& f) { f.Link(f.victim, f.game + "/data root"); },
       {"link /data root -> V"}},
      {"a file link named by the manifest", [](HeldFolders& f) { f.Link(f.victim + "/doc.txt", f.game + "/readme.txt"); }, {}},
      {"a hard link named by the manifest", [](HeldFolders& f) { f.HardLink(f.victim + "/doc.txt", f.game + "/readme.txt"); }, {}},
      {"a link loop on a manifest name's path", [](HeldFolders& f) { f.Link(".", f.game + "/data root"); },
       {"link /data root -> ."}},
  };
  for (const Case& c : cases) {
    std::system(("rm -rf '" + drive / "Games" + "' && mkdir -p '" + game + "'").c_str());
    ResetHostRecord();
    Host().driveC = drive.path();
    c.lay(*this);
    Install({"Zarlo.exe"});
    std::string manifest = ReadAll(game + "/uninstall/manifest.txt");
    WriteAll(game + "/uninstall/manifest.txt",
             manifest + "data root\\audio\\theme.wav\r\ndata root\\doc.txt\r\nreadme.txt\r\ndata root\\sub\\deep.txt\r\n");
    EXPECT_TRUE(RunUninstall()) << c.what;
    EXPECT_TRUE(Host().messages.empty()) << c.what;
    ExpectVictimWhole(c.what);
    Names left;
    for (std::string line : c.left) {
      size_t v = line.find(" -> V");
      if (v != std::string::npos) line.replace(v + 4, 1, victim);
      left.push_back(line);
    }
    if (left.empty()) {
      EXPECT_FALSE(PathExists(drive / "Games")) << c.what << ": the game's folder and its emptied parent go";
    } else {
      EXPECT_EQ(TreeState(game), left) << c.what;
    }
  }
}

// A link that the system would follow (Wine) is refused: it stays, the run says which file stayed and
// reports no success, so the records stay and the uninstaller can be run again.
TEST_F(HeldFolders, WhatStaysIsSaidAndTheRunDoesNotSucceed) {
  Host().refuseLinkDeletion = true;
  Install({"Zarlo.exe", "readme.txt"});
  std::system(("rm '" + game + "/readme.txt'").c_str());
  Link(victim + "/doc.txt", game + "/readme.txt");
  EXPECT_FALSE(RunUninstall());
  EXPECT_EQ(Host().messages, Names{"Zarlo could not be removed completely. These files are still there:\n\n"
                                   "C:\\Games\\Zarlo\\readme.txt\n\nClose Zarlo and any program that may be using "
                                   "these files, then run the un-install procedure again."});
  EXPECT_TRUE(IsLink(game + "/readme.txt"));
  EXPECT_FALSE(PathExists(game + "/Zarlo.exe"));
  ExpectVictimWhole("a refused link");
  // The uninstaller is back where the records expect it, with its manifest, to be run again.
  EXPECT_EQ(ReadAll(game + "/UnInstall/Manifest.txt"), "Zarlo.exe\r\nreadme.txt\r\nuninstall\\manifest.txt\r\n");
  EXPECT_EQ(ReadAll(game + "/UnInstall/Uninstall.exe"), ReadAll("/proc/self/exe"));
}

TEST_F(HeldFolders, AnEmptyManifestIsAReadFailure) {
  Install({});
  WriteAll(game + "/uninstall/manifest.txt", "");
  Put(game + "/Zarlo.exe", "the game");
  EXPECT_FALSE(RunUninstall());
  EXPECT_EQ(Host().messages, Names{"Could not open/read from a file that was asked for.\n\nThe file is called "
                                   "C:\\Games\\Zarlo\\\\uninstall\\manifest.txt"});
  EXPECT_EQ(ReadAll(game + "/Zarlo.exe"), "the game");
}

TEST_F(HeldFolders, TheOrphanedFilesOfferComesOnlyAfterAManifestAndItsAnswerIsObeyed) {
  static int offers;
  static bool answer;
  offers = 0;
  auto offer = []() {
    ++offers;
    return answer;
  };
  // No manifest: no offer, nothing of the folder touched.
  Put(game + "/mine.txt", "the user's");
  CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
  EXPECT_FALSE(RunUninstall(offer));
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(ReadAll(game + "/mine.txt"), "the user's");
  // With the manifest: the offer; declined, the user's file stays; accepted, everything goes but what
  // a dot folder holds, and the links go as links.
  for (bool remove : {false, true}) {
    ResetHostRecord();
    Host().driveC = drive.path();
    answer = remove;
    Install({"Zarlo.exe", "data root/a.cfg"});
    Put(game + "/data root/saves/slot1.sav", "the user's save");
    Put(game + "/.git/config", "kept on purpose");
    Link(victim, game + "/data root/saves/victim link");
    Link(".", game + "/data root/loop");
    HardLink(victim + "/doc.txt", game + "/data root/hard.txt");
    EXPECT_TRUE(RunUninstall(offer)) << remove;
    EXPECT_EQ(offers, remove ? 2 : 1);
    EXPECT_EQ(PathExists(game + "/data root/saves/slot1.sav"), !remove);
    EXPECT_TRUE(PathExists(game + "/.git/config"));
    EXPECT_FALSE(PathExists(game + "/Zarlo.exe"));
    ExpectVictimWhole(remove ? "the forced removal" : "a declined offer");
    if (remove) {
      EXPECT_EQ(TreeState(game), (Names{"folder /.git", "file /.git/config = kept on purpose"}));
    }
    std::system(("rm -rf '" + game + "' && mkdir -p '" + game + "'").c_str());
  }
}

TEST_F(HeldFolders, TheForcedRemovalRefusesALinkAndAReservedFolder) {
  Link(victim, drive / "Games/Linked");
  Put(drive / "Users/me/Documents/letter.txt", "the user's letter");
  Host().reservedFolders = {drive / "Users/me/Documents"};
  struct Case {
    const char* path;
    const char* noted;
  } cases[] = {
      {"C:\\Games\\Linked\\", "C:\\Games\\Linked"},
      {"C:\\Users\\me\\Documents", "C:\\Users\\me\\Documents"},
      {"C:\\Users\\me", "C:\\Users\\me"},  // it holds a reserved folder
      {"C:\\Games\\Missing", nullptr},
  };
  for (const Case& c : cases) {
    RemovalReport report = {};
    RemoveFolderTree(c.path, &report);
    EXPECT_EQ(report.left, c.noted ? 1u : 0u) << c.path;
    if (c.noted) {
      EXPECT_STREQ(report.names[0], c.noted) << c.path;
    }
  }
  ExpectVictimWhole("refused removals");
  EXPECT_EQ(ReadAll(drive / "Users/me/Documents/letter.txt"), "the user's letter");
  EXPECT_TRUE(IsLink(drive / "Games/Linked"));
}

// A folder that is not there yet cannot be opened to be named: it is asked of the deepest folder above
// it that is there, for itself and for every folder that would be made on the way to it. Asking makes
// nothing and holds nothing.
TEST_F(HeldFolders, AFolderNotThereYetIsReservedWhereItWouldBeMade) {
  MakeFolders(drive / "Users/me/Documents");
  struct Case {
    const char* path;
    bool reserved;
  } const cases[] = {
      {"C:\\Users\\me\\Documents\\", true},  // there: held and asked itself
      {"C:\\Users\\me\\Documents\\Zarlo\\", false},
      {"C:\\Users\\me\\Saved Games\\", true},
      {"C:\\Users\\other\\Documents\\", true},
      // Users\other would be made on the way, and would hold a reserved folder.
      {"C:\\Users\\other\\Games\\Zarlo\\", true},
      {"C:\\Users\\me\\Games\\Zarlo\\", false},
      {"C:\\Games\\New\\Zarlo", false},
      {"C:/Users/other/Games/", true},
      {"Q:\\Games\\Zarlo\\", false},  // no folder above it is there: nothing can be made either
  };
  for (const Case& c : cases) {
    ResetHostRecord();
    Host().driveC = drive.path();
    // The last two are not there yet.
    Host().reservedFolders = {drive / "Users/me/Documents", drive / "Users/other/Documents",
                              drive / "Users/me/Saved Games"};
    EXPECT_EQ(IsReservedFolderPath(c.path), c.reserved) << c.path;
    if (!PathExists(HostPath(c.path))) {
      EXPECT_EQ(HeldGameFolder(c.path), nullptr) << c.path;
    }
  }
  EXPECT_FALSE(PathExists(drive / "Users/other"));
  EXPECT_FALSE(PathExists(drive / "Users/me/Saved Games"));
  EXPECT_FALSE(PathExists(drive / "Users/me/Games"));
  EXPECT_FALSE(PathExists(drive / "Games/New"));
}

// Links are removed as links, never entered: two loops and a folder link cost no open of their own.
TEST_F(HeldFolders, TheForcedRemovalEntersOnlyRealFolders) {
  Put(game + "/data root/levels/one.lvl", "1");
  Put(game + "/data root/saves/slot1.sav", "s");
  Link(".", game + "/data root/loop");
  Link("..", game + "/data root/levels/up");
  Link(victim, game + "/data root/saves/victim");
  HardLink(victim + "/doc.txt", game + "/hard.txt");
  Host().partOpens = 0;
  RemovalReport report = {};
  RemoveFolderTree("C:\\Games\\Zarlo", &report);
  EXPECT_EQ(Host().partOpens, 5) << "Zarlo (held, then looked at once more before it goes), data root, levels and "
                                     "saves are the only folders";
  EXPECT_EQ(report.left, 0u);
  EXPECT_FALSE(PathExists(game));
  ExpectVictimWhole("the forced removal");
}

TEST_F(HeldFolders, TheApplicationDataGoesButNothingBehindALink) {
  Host().applicationData = drive / "AppData";
  // The game's data with a link to the user's folder in it: the data goes, the link as the link.
  Put(drive / "AppData/Vantrel/Zarlo/options.cfg", "o");
  Link(victim, drive / "AppData/Vantrel/Zarlo/saves");
  Install({"Zarlo.exe"});
  EXPECT_TRUE(RunUninstall());
  EXPECT_FALSE(PathExists(drive / "AppData/Vantrel"));
  EXPECT_TRUE(PathExists(drive / "AppData"));
  ExpectVictimWhole("the application data");
  // The maker's folder itself a link: nothing behind it is touched, and the link stays.
  Put(victim + "/Zarlo/saves.dat", "behind the link");
  before = TreeState(victim);
  Link(victim, drive / "AppData/Vantrel");
  Install({"Zarlo.exe"});
  EXPECT_TRUE(RunUninstall());
  EXPECT_TRUE(IsLink(drive / "AppData/Vantrel"));
  ExpectVictimWhole("a linked maker's folder");
}

// The chains: from a Start-menu programs folder never above it, from the game folder up to the drive's
// root; both stop at the first folder that is a link, is not empty or is reserved.
TEST_F(HeldFolders, FolderChainsStopAtLinksAndReservedFolders) {
  struct Case {
    const char* what;
    std::function<void(HeldFolders&)> lay;
    const char* base;
    const char* sub;
    Names gone, kept;  // below drive C:
  };
  const Case cases[] = {
      {"the group and its emptied maker folder, never Programs", [](HeldFolders& f) { MakeFolders(f.drive / "Programs/Vantrel/Zarlo"); },
       "C:\\Programs", "Vantrel\\Zarlo", {"Programs/Vantrel"}, {"Programs"}},
      {"a maker folder holding another game's group", [](HeldFolders& f) {
         MakeFolders(f.drive / "Programs/Vantrel/Zarlo");
         MakeFolders(f.drive / "Programs/Vantrel/Other");
       }, "C:\\Programs\\", "Vantrel\\Zarlo\\", {"Programs/Vantrel/Zarlo"}, {"Programs/Vantrel/Other"}},
      {"a maker folder that is a link", [](HeldFolders& f) { f.Link(f.victim, f.drive / "Programs/Vantrel"); },
       "C:\\Programs", "Vantrel\\empty", {}, {"Programs/Vantrel"}},
      {"a group that is a link", [](HeldFolders& f) {
         MakeFolders(f.drive / "Programs/Vantrel");
         f.Link(f.victim + "/empty", f.drive / "Programs/Vantrel/Zarlo");
       }, "C:\\Programs", "Vantrel\\Zarlo", {}, {"Programs/Vantrel/Zarlo"}},
      {"the game folder and its emptied parent", [](HeldFolders&) {}, "C:\\Games\\Zarlo\\", "", {"Games"}, {}},
      {"a game folder already gone, and its emptied parent", [](HeldFolders& f) { rmdir(f.game.c_str()); },
       "C:\\Games\\Zarlo\\", "", {"Games"}, {}},
      {"a parent that is a link stays; the game folder behind it goes", [](HeldFolders& f) {
         std::system(("rm -rf '" + f.drive / "Games" + "'").c_str());
         MakeFolders(f.victim + "/Games");
         f.before = TreeState(f.victim);
         MakeFolders(f.victim + "/Games/Zarlo");
         f.Link(f.victim + "/Games", f.drive / "Games");
       }, "C:\\Games\\Zarlo\\", "", {"victim/Games/Zarlo"}, {"Games"}},
      {"a reserved parent stays, empty or not", [](HeldFolders& f) {
         MakeFolders(f.drive / "Users/me/Zarlo");
         Host().reservedFolders = {f.drive / "Users/me"};
       }, "C:\\Users\\me\\Zarlo\\", "", {"Users/me/Zarlo"}, {"Users/me"}},
  };
  for (const Case& c : cases) {
    std::system(("rm -rf '" + drive / "Programs" + "' '" + drive / "Users" + "' '" + drive / "Games" + "'").c_str());
    MakeFolders(game);
    before = TreeState(victim);
    ResetHostRecord();
    Host().driveC = drive.path();
    c.lay(*this);
    RemoveFolderChain(c.base, c.sub);
    for (const std::string& g : c.gone) EXPECT_FALSE(PathExists(drive / g)) << c.what << ": " << g;
    for (const std::string& k : c.kept) EXPECT_TRUE(IsLink(drive / k) || PathExists(drive / k)) << c.what << ": " << k;
    ExpectVictimWhole(c.what);
  }
}

// The game folder is held once per run: swapped for a link to a folder of the user's (or its parent
// swapped) while a page waits or between two phases, every later phase still works in the folder the run
// held, wherever it now is, and the user's folder of the same last name is untouched.
TEST_F(HeldFolders, TheGameFolderSwappedBetweenPhasesLeadsNowhereElse) {
  enum class Phase { OrphanedFilesOffer, AfterManifestRead, BeforeRepairCopy };
  // The game folder swapped for a link to the user's folder; its parent swapped for a link to the folder
  // that holds the user's; the game folder renamed away and an empty folder of the user's made in its place.
  enum class Swap { GameFolder, Parent, EmptyFolder };
  struct Case {
    const char* what;
    Phase phase;
    Swap swap;
  };
  const Case cases[] = {
      {"the game folder swapped at the orphaned-files offer", Phase::OrphanedFilesOffer, Swap::GameFolder},
      {"the game folder renamed away at the orphaned-files offer", Phase::OrphanedFilesOffer, Swap::EmptyFolder},
      {"the game folder renamed away between the manifest read and the walk", Phase::AfterManifestRead, Swap::EmptyFolder},
      {"the parent swapped at the orphaned-files offer", Phase::OrphanedFilesOffer, Swap::Parent},
      {"the game folder swapped between the manifest read and the walk", Phase::AfterManifestRead, Swap::GameFolder},
      {"the parent swapped between the manifest read and the walk", Phase::AfterManifestRead, Swap::Parent},
      {"the game folder swapped after the record check, before a repair's copy", Phase::BeforeRepairCopy, Swap::GameFolder},
      {"the parent swapped after the record check, before a repair's copy", Phase::BeforeRepairCopy, Swap::Parent},
  };
  static std::function<void()> swapNow;
  const Names gameFiles = {"Zarlo.exe", "doc.txt", "audio/theme.wav"};
  for (const Case& c : cases) {
    std::system(("rm -rf '" + drive / "Games" + "' '" + drive / "GamesMoved" + "' '" + drive / "vp" + "'").c_str());
    ResetHostRecord();
    Host().driveC = drive.path();
    // The user's folder of the same last name, holding files of the game's names.
    victim = drive / "vp/Zarlo";
    for (const std::string& f : gameFiles) Put(victim + "/" + f, "the user's " + f);
    Put(victim + "/mine.txt", "the user's own");
    before = TreeState(victim);
    MakeFolders(game);
    Install(gameFiles);
    Put(game + "/mine.txt", "added in the game's folder");
    const std::string moved = c.swap == Swap::Parent ? drive / "GamesMoved/Zarlo" : drive / "Games/Moved";
    swapNow = [&c, this]() {
      if (c.swap != Swap::Parent) {
        ASSERT_EQ(rename(game.c_str(), (drive / "Games/Moved").c_str()), 0);
        if (c.swap == Swap::GameFolder) ASSERT_EQ(symlink(victim.c_str(), game.c_str()), 0);
        else MakeFolders(game);
      } else {
        ASSERT_EQ(rename((drive / "Games").c_str(), (drive / "GamesMoved").c_str()), 0);
        ASSERT_EQ(symlink((drive / "vp").c_str(), (drive / "Games").c_str()), 0);
      }
    };
    switch (c.phase) {
      case Phase::OrphanedFilesOffer:
        RunUninstall([]() {
          swapNow();
          return true;
        });
        // What the run held was emptied: the user's file went through the hold, with the game's files.
        for (const std::string& f : gameFiles) EXPECT_FALSE(PathExists(moved + "/" + f)) << c.what << ": " << f;
        EXPECT_FALSE(PathExists(moved + "/mine.txt")) << c.what;
        break;
      case Phase::AfterManifestRead:
        gAfterManifestRead = []() { swapNow(); };
        RunUninstall([]() { return false; });
        gAfterManifestRead = nullptr;
        for (const std::string& f : gameFiles) EXPECT_FALSE(PathExists(moved + "/" + f)) << c.what << ": " << f;
        EXPECT_EQ(ReadAll(moved + "/mine.txt"), "added in the game's folder") << c.what;
        break;
      case Phase::BeforeRepairCopy: {
        EXPECT_FALSE(IsReservedFolderPath(gInstallFolder)) << c.what;  // the record check holds the folder
        swapNow();
        Names entries = gameFiles;
        EXPECT_EQ(Extract(entries), (std::vector<bool>{true, true, true})) << c.what;
        for (const std::string& f : gameFiles) EXPECT_EQ(ReadAll(moved + "/" + f), "game: " + f) << c.what << ": " << f;
        break;
      }
    }
    ExpectVictimWhole(c.what);
    if (c.swap == Swap::EmptyFolder) {
      EXPECT_TRUE(PathExists(game) && !IsLink(game) && CountEntries(game) == 0) << c.what
          << ": the folder made in the game folder's place is not the one the run held, and stays";
    }
    gInstallFolder[0] = 0;
  }
}

// Names whose folder could not be opened were not removed: they count as left, and the run says so.
TEST_F(HeldFolders, NamesBehindAFolderThatDoesNotOpenAreLeftAndSaid) {
  Install({"Zarlo.exe", "locked/level.dat", "locked/deeper/map.dat"});
  Host().unopenableFolders = {"locked"};
  EXPECT_FALSE(RunUninstall());
  EXPECT_EQ(Host().messages, Names{"Zarlo could not be removed completely. These files are still there:\n\n"
                                   "C:\\Games\\Zarlo\\locked\\level.dat\nC:\\Games\\Zarlo\\locked\\deeper\\map.dat\n\n"
                                   "Close Zarlo and any program that may be using these files, then run the "
                                   "un-install procedure again."});
  EXPECT_FALSE(PathExists(game + "/Zarlo.exe"));
  EXPECT_TRUE(PathExists(game + "/locked/level.dat"));
  // The uninstaller and its manifest are back, to be run again once the folder opens.
  EXPECT_TRUE(PathExists(game + "/UnInstall/Uninstall.exe"));
}

// A part in use (a scanner holding it without sharing its deletion) is tried again for a bounded time,
// then counts as left.
TEST_F(HeldFolders, APartInUseIsTriedAgainForABoundedTime) {
  Install({"Zarlo.exe", "readme.txt"});
  Host().busyDeletes = 3;  // the first file is in use for a moment
  EXPECT_TRUE(RunUninstall());
  EXPECT_EQ(Host().sleeps, (std::vector<uint32_t>{100, 100, 100}));
  EXPECT_FALSE(PathExists(drive / "Games"));
  ResetHostRecord();
  Host().driveC = drive.path();
  MakeFolders(game);
  Install({"Zarlo.exe", "readme.txt"});
  Host().busyDeletes = 10;  // in use for longer than the run waits: it stays, and the run says so
  EXPECT_FALSE(RunUninstall());
  EXPECT_EQ(Host().sleeps.size(), 9u);
  EXPECT_TRUE(PathExists(game + "/Zarlo.exe"));
  ASSERT_EQ(Host().messages.size(), 1u);
  EXPECT_NE(Host().messages[0].find("C:\\Games\\Zarlo\\Zarlo.exe"), std::string::npos) << Host().messages[0];
}

// A repair replaces the file it finds; a write that fails then is said, and the cut file does not stay.
TEST_F(HeldFolders, AWriteThatFailsAfterAReplacedFileIsSaid) {
  Put(game + "/Zarlo.exe", "an earlier copy");
  EXPECT_EQ(Extract({"Zarlo.exe"}, [](size_t) { Host().failWrites = 1; }), (std::vector<bool>{false}));
  EXPECT_EQ(Host().messages, Names{"Unable to write information to a file."});
  EXPECT_FALSE(PathExists(game + "/Zarlo.exe")) << "a cut file would look installed";
}

// Only a reparse point that stands for another name is a link; the others are the file or folder.
TEST(HeldFolderRules, OnlyNameSurrogatesAreLinks) {
  constexpr uint32_t kFile = 0x20, kFolder = 0x10, kReparse = 0x400;
  struct Case {
    const char* what;
    uint32_t attributes, tag;
    PartKind kind;
  } cases[] = {
      {"a plain file", kFile, 0, PartKind::File},
      {"a plain folder", kFolder, 0, PartKind::Folder},
      {"a file symbolic link", kFile | kReparse, 0xA000000C, PartKind::Link},
      {"a directory symbolic link", kFolder | kReparse, 0xA000000C, PartKind::Link},
      {"a junction or mount point", kFolder | kReparse, 0xA0000003, PartKind::Link},
      {"a WSL symbolic link", kFile | kReparse, 0xA000001D, PartKind::Link},
      {"a compressed file (WOF)", kFile | kReparse, 0x80000017, PartKind::File},
      {"a deduplicated file", kFile | kReparse, 0x80000013, PartKind::File},
      {"a cloud placeholder folder", kFolder | kReparse, 0x9000301A, PartKind::Folder},
      {"a cloud placeholder file", kFile | kReparse, 0x9000001A, PartKind::File},
      {"a reparse point whose tag is not known", kFolder | kReparse, 0, PartKind::Link},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfAttributes(c.attributes, c.tag), c.kind) << c.what;
}

// A deletion that names the item it expects goes only when the name still leads to that item.
TEST_F(HeldFolders, ADeletionForAnItemOfOneIdentitySparesAnother) {
  MakeFolders(game + "/saves");
  FolderHandle folder = HoldFolder("C:\\Games\\Zarlo");
  ASSERT_TRUE(folder);
  PartName name;
  ASSERT_TRUE(MakePartName("saves", 5, &name));
  PartKind found = PartKind::Other;
  FolderHandle saves = HoldPart(folder, name, false, &found);
  ASSERT_TRUE(saves);
  ItemIdentity identity;
  ASSERT_TRUE(IdentityOf(saves, &identity));
  ReleaseFolder(saves);
  ASSERT_EQ(rename((game + "/saves").c_str(), (game + "/old saves").c_str()), 0);
  MakeFolders(game + "/saves");  // another folder of the same name
  EXPECT_EQ(DeletePart(folder, name, &identity), DeleteResult::Swapped);
  EXPECT_TRUE(PathExists(game + "/saves"));
  ASSERT_EQ(rmdir((game + "/saves").c_str()), 0);
  ASSERT_EQ(rename((game + "/old saves").c_str(), (game + "/saves").c_str()), 0);
  EXPECT_EQ(DeletePart(folder, name, &identity), DeleteResult::Deleted);
  EXPECT_FALSE(PathExists(game + "/saves"));
  ReleaseFolder(folder);
}
