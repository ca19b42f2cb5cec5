// Removing folders for real: a whole tree (RemoveFolderTree) and a folder with its emptied parents
// (RemoveFolderChain).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/shortcuts.h"
#include "engine/uninstall_run.h"
#include "windows_fixture.h"

namespace {
// A drive whose root may be handed to the removals without risking a real one: run.sh maps a scratch
// folder to a drive letter and names it in ZARLO_SCRATCH_DRIVE ("R:").
std::string ScratchDrive() {
  // An unset variable gives an empty name, which each scratch-drive test takes as its cue to skip;
  // a set one names a drive without a backslash, so "R:" plus "\\folder" gives "R:\\folder".
  const char* drive = getenv("ZARLO_SCRATCH_DRIVE");
  return drive ? drive : "";
}
}  // namespace

TEST(RemoveFolderTree, RemovesNestedFoldersAndFiles) {
  WinTempFolder dir;
  // The first pass removes the tree, so each pass rebuilds it; the two passes hand the same folder
  // over without and with a final backslash.
  for (const char* variant : {"", "\\"}) {
    std::string root = dir / "tree";
    MakeFolders(root + "\\a\\b\\c");
    MakeFolders(root + "\\empty");
    WriteBytes(root + "\\top.txt", "1");
    WriteBytes(root + "\\a\\mid.bin", "2");
    WriteBytes(root + "\\a\\b\\c\\deep.dat", "3");
    // A file whose name starts with a dot is removed like any other, unlike a folder named that
    // way.
    WriteBytes(root + "\\a\\b\\.hidden", "a file whose name starts with a dot is deleted");
    RemoveFolderTree((root + variant).c_str());
    EXPECT_FALSE(PathExists(root)) << "with final backslash: " << (*variant != 0);
  }
  // The removal never climbs above the folder it is given: the temp folder that held "tree" stays.
  EXPECT_TRUE(IsFolder(dir.path()));
}

TEST(RemoveFolderTree, AFileThatCannotGoKeepsItsParents) {
  WinTempFolder dir;
  std::string root = dir / "tree";
  MakeFolders(root + "\\keep\\inner");
  MakeFolders(root + "\\busy");
  MakeFolders(root + "\\gone\\sub");
  WriteBytes(root + "\\keep\\inner\\readonly.txt", "r");
  // The read-only file survives the removal, so inner, keep and the root above it stay, while
  // sibling.txt beside it goes.
  SetFileAttributesA((root + "\\keep\\inner\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteBytes(root + "\\keep\\sibling.txt", "s");
  WriteBytes(root + "\\busy\\open.txt", "o");
  WriteBytes(root + "\\gone\\sub\\f.txt", "f");
  // Sharing only reads, not deletion, keeps open.txt from being deleted while this handle lives;
  // it is closed only after the removal.
  HANDLE open = CreateFileA((root + "\\busy\\open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  RemoveFolderTree(root.c_str());
  CloseHandle(open);
  EXPECT_TRUE(PathExists(root + "\\keep\\inner\\readonly.txt"));
  EXPECT_FALSE(PathExists(root + "\\keep\\sibling.txt"));
  EXPECT_TRUE(PathExists(root + "\\busy\\open.txt"));
  // A subtree with nothing holding it goes whole, even though its siblings stay.
  EXPECT_FALSE(PathExists(root + "\\gone"));
  EXPECT_TRUE(IsFolder(root));
}

// A folder whose name starts with a dot stays with all it holds, at the top or deeper, while the
// plain file beside it goes.
TEST(RemoveFolderTree, FoldersWhoseNameStartsWithADotStay) {
  WinTempFolder dir;
  std::string root = dir / "Zarlo";
  MakeFolders(root + "\\.git\\objects");
  MakeFolders(root + "\\data root\\.cache");
  WriteBytes(root + "\\.git\\objects\\x", "x");
  WriteBytes(root + "\\data root\\.cache\\y", "y");
  WriteBytes(root + "\\data root\\z.cfg", "z");
  RemoveFolderTree(root.c_str());
  EXPECT_TRUE(PathExists(root + "\\.git\\objects\\x"));
  EXPECT_TRUE(PathExists(root + "\\data root\\.cache\\y"));
  EXPECT_FALSE(PathExists(root + "\\data root\\z.cfg"));
}

// A missing path, a path naming a file and an empty string each remove nothing, and the file keeps
// its bytes.
TEST(RemoveFolderTree, NothingToRemove) {
  WinTempFolder dir;
  WriteBytes(dir / "file.txt", "a file is not a folder");
  RemoveFolderTree((dir / "missing").c_str());
  RemoveFolderTree((dir / "file.txt").c_str());
  RemoveFolderTree("");
  EXPECT_EQ(ReadBytes(dir / "file.txt"), "a file is not a folder");
}

TEST(RemoveFolderTree, NeverEmptiesADriveRoot) {
  std::string drive = ScratchDrive();
  if (drive.empty()) GTEST_SKIP() << "no scratch drive (run the suite with tests/windows/run.sh)";
  MakeFolders(drive + "\\folder");
  WriteBytes(drive + "\\folder\\inner.txt", "in a folder");
  WriteBytes(drive + "\\file.txt", "on the drive");
  ASSERT_EQ(ReadBytes(drive + "\\file.txt"), "on the drive");
  // The root is handed over as "R:\\" and as "R:", and both times everything on the drive stays.
  RemoveFolderTree((drive + "\\").c_str());
  RemoveFolderTree(drive.c_str());
  EXPECT_EQ(ReadBytes(drive + "\\file.txt"), "on the drive");
  EXPECT_EQ(ReadBytes(drive + "\\folder\\inner.txt"), "in a folder");
  // A folder on that drive goes as any other.
  RemoveFolderTree((drive + "\\folder").c_str());
  EXPECT_FALSE(PathExists(drive + "\\folder"));
  // Removing the file lets the next run start with an empty drive.
  DeleteFileA((drive + "\\file.txt").c_str());
}

TEST(RemoveFolderChain, RemovesTheFolderAndItsEmptiedParents) {
  WinTempFolder dir;
  // keep.txt stops the chain from climbing into the test folder itself.
  WriteBytes(dir / "keep.txt", "keeps the test folder");
  MakeFolders(dir / "Programs\\Vantrel\\Zarlo");
  // A group's chain never goes above the folder it starts from, empty or not.
  RemoveFolderChain((dir / "Programs").c_str(), "Vantrel\\Zarlo");
  EXPECT_FALSE(PathExists(dir / "Programs\\Vantrel"));
  EXPECT_TRUE(IsFolder(dir / "Programs"));

  // A parent with other content stops the chain there, and so does a folder that is not empty.
  MakeFolders(dir / "Programs\\Vantrel\\Zarlo");
  MakeFolders(dir / "Programs\\Vantrel\\Other Game");
  // Final backslashes on the base and the sub are accepted; Vantrel still holds Other Game, so
  // only Zarlo goes.
  RemoveFolderChain((dir / "Programs\\").c_str(), "Vantrel\\Zarlo\\");
  EXPECT_FALSE(PathExists(dir / "Programs\\Vantrel\\Zarlo"));
  EXPECT_TRUE(IsFolder(dir / "Programs\\Vantrel\\Other Game"));
  WriteBytes(dir / "Programs\\Vantrel\\Other Game\\f.txt", "f");
  // Other Game still holds f.txt, so the chain removes nothing.
  RemoveFolderChain((dir / "Programs\\Vantrel\\").c_str(), "Other Game");
  EXPECT_TRUE(PathExists(dir / "Programs\\Vantrel\\Other Game\\f.txt"));

  // An empty sub starts at the base itself.
  MakeFolders(dir / "Games\\Zarlo");
  // With an empty sub the chain starts at the base and climbs: Zarlo goes, then Games, and it
  // stops at the test folder, which holds keep.txt.
  RemoveFolderChain((dir / "Games\\Zarlo\\").c_str(), "");
  EXPECT_FALSE(PathExists(dir / "Games"));
}

TEST(RemoveFolderChain, StopsBelowTheDriveRoot) {
  std::string drive = ScratchDrive();
  if (drive.empty()) GTEST_SKIP() << "no scratch drive (run the suite with tests/windows/run.sh)";
  MakeFolders(drive + "\\Games\\Zarlo");
  // Zarlo and Games go as emptied folders, but the climb ends below the drive root, which stays.
  RemoveFolderChain((drive + "\\Games\\Zarlo\\").c_str(), "");
  EXPECT_FALSE(PathExists(drive + "\\Games"));
  EXPECT_TRUE(IsFolder(drive + "\\"));
}
