// A first installation whose copy fails, on the Windows back end (the system's own account of a folder it
// made, FILE_CREATED): what the copy made goes again and nothing else. A folder still held open is only
// marked for deletion on Windows and stays until the handle closes, so the folders the extraction still
// holds must be let go first; the copy here stops at an entry whose folders it made itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/package_reader.h"
#include "engine/install_state.h"
#include "engine/install_undo.h"
#include "message_watcher.h"
#include "platform/held_folder.h"
#include "platform/text.h"
#include "tests/host/package_fixture.h"
#include "windows_fixture.h"

namespace {
// Every file and folder below path, with the files' bytes.
void Describe(const std::string& root, const std::string& below, std::vector<std::string>& lines) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((root + below + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string rel = below + "\\" + name;
    if (IsFolder(root + rel)) {
      lines.push_back("folder " + rel);
      Describe(root, rel, lines);
    } else {
      lines.push_back("file " + rel + " = " + ReadBytes(root + rel));
    }
  }
}
std::vector<std::string> TreeState(const std::string& path) {
  std::vector<std::string> lines;
  Describe(path, "", lines);
  return lines;
}

// The copy of a package whose entry `damaged` has a damaged block, marks kept, undone where it stops.
size_t CopyAndUndo(const WinTempFolder& dir, const std::vector<std::string>& names, size_t damaged) {
  std::vector<FixtureEntry> entries;
  for (const std::string& name : names) entries.push_back(MakeEntry(name, TextBytes("game: " + name)));
  std::vector<uint8_t> archive = BuildArchive(entries);
  PokeU32(archive, EntryDataOffset(archive, damaged), 0x33333334);  // a block id that is none
  CopyText(gInstallFolder, kPathSize, dir.folder().c_str());
  EXPECT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  EXPECT_TRUE(KeepMadeMarks(gPackage.header.entryCount));
  RewindDirectory();
  size_t index = 0;
  for (; index < names.size(); ++index) {
    EXPECT_TRUE(NextRecord());
    EntryMade made;
    const bool extracted = ExtractEntry(nullptr, gInstallFolder, nullptr, 0, &made);
    NoteMade(uint32_t(index), made);
    if (!extracted) break;
  }
  RemoveMadeEntries();
  ClosePackage();
  ForgetMadeMarks();
  gInstallFolder[0] = 0;
  return index;
}
}  // namespace

TEST(InstallUndoOnWindows, TheFoldersOfTheEntryTheCopyStoppedAtGoToo) {
  TakeMessageBoxes();
  WinTempFolder dir;
  MakeFolders(dir / "data root\\mine");
  WriteBytes(dir / "data root\\mine\\notes.txt", "the user's");
  const std::vector<std::string> before = TreeState(dir.path());
  const size_t stopped = CopyAndUndo(dir, {"Zarlo.exe", "data root\\audio\\a.wav", "data root\\levels\\one\\x.lvl"}, 2);
  EXPECT_EQ(stopped, 2u);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"Bad compressed block ID found in the compressed file library."});
  EXPECT_EQ(TreeState(dir.path()), before);
}

// Held, a part tells whether this call made it: that is what the copy's marks come from.
TEST(InstallUndoOnWindows, HoldingAPartTellsWhetherItWasMade) {
  WinTempFolder dir;
  FolderHandle folder = HoldFolder(dir.path().c_str());
  ASSERT_TRUE(folder);
  PartName name;
  ASSERT_TRUE(MakePartName("new", 3, &name));
  PartKind found = PartKind::Other;
  FolderHandle made = HoldPart(folder, name, true, &found);
  ASSERT_TRUE(made);
  EXPECT_EQ(found, PartKind::Missing);
  ReleaseFolder(made);
  found = PartKind::Other;
  FolderHandle again = HoldPart(folder, name, true, &found);
  ASSERT_TRUE(again);
  EXPECT_EQ(found, PartKind::Folder);
  ReleaseFolder(again);
  ReleaseFolder(folder);
}
