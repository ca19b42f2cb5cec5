// The file access layer on the host back end: reads, writes, sizes and seeks on disk handles (which only
// the held folders and the program's own file hand out: the layer opens nothing by a path), the memory
// file, the existence checks, and the lock-violation wait that the held folders' opens keep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/host_record.h"
#include "temp_folder.h"

namespace {
const std::string kCreateText = "Could not create a file that was asked for.";

std::string Named(const std::string& text, const std::string& name) { return text + "\n\nThe file is called " + name; }

PartName Part(const char* text) {
  PartName name;
  EXPECT_TRUE(MakePartName(text, strlen(text), &name)) << text;
  return name;
}

// A folder held for the test, let go at the end.
class HeldTestFolder {
 public:
  explicit HeldTestFolder(const TempFolder& dir) : folder_(HoldFolder(dir.path().c_str())) {}
  ~HeldTestFolder() { ReleaseFolder(folder_); }
  FolderHandle Get() const { return folder_; }

 private:
  FolderHandle folder_;
};

TEST(FileAccess, NoOpenByAPathIsLeft) {
  // The layer's opens by name (with their fallback to the bare name in the current folder) are gone: a
  // file below a game folder opens through its held folder, the program's own file through this.
  FileHandle program = OpenProgramFile();
  ASSERT_NE(program, nullptr);
  char magic[4] = {};
  EXPECT_TRUE(ReadFromFile(program, magic, 4));
  EXPECT_EQ(std::string(magic + 1, 3), "ELF");
  CloseFile(program);
  EXPECT_EQ(program, nullptr);
}

TEST(FileAccess, LockViolationIsWaitedOutEvery500ms) {
  TempFolder dir;
  HeldTestFolder folder(dir);
  ASSERT_NE(folder.Get(), nullptr);
  Host().openErrors = {33, 33, 33};
  FileHandle h = CreateFileIn(folder.Get(), Part("locked.bin"), "locked.bin");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Host().sleeps, (std::vector<uint32_t>{500, 500, 500}));
  EXPECT_TRUE(Host().messages.empty());
  CloseFile(h);
  EXPECT_EQ(h, nullptr);
}

TEST(FileAccess, SharingViolationFailsAtOnce) {
  TempFolder dir;
  HeldTestFolder folder(dir);
  ASSERT_NE(folder.Get(), nullptr);
  Host().openErrors = {32, 32};  // the second stays unused: no retry
  EXPECT_EQ(CreateFileIn(folder.Get(), Part("shared.bin"), "C:\\Games\\Zarlo\\shared.bin"), nullptr);
  EXPECT_TRUE(Host().sleeps.empty());
  EXPECT_EQ(Host().openErrors.size(), 1u);
  ASSERT_EQ(Host().messages.size(), 1u);
  EXPECT_EQ(Host().messages[0], Named(kCreateText, "C:\\Games\\Zarlo\\shared.bin"));
}

TEST(FileAccess, ShortDiskReadKeepsTheBytesAndReports) {
  TempFolder dir;
  WriteAll(dir / "ten.bin", "0123456789");
  HeldTestFolder folder(dir);
  FileHandle h = OpenFileIn(folder.Get(), Part("ten.bin"), "ten.bin");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetFileLength(h), 10u);
  char buffer[16] = {};
  EXPECT_FALSE(ReadFromFile(h, buffer, 16));
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  ASSERT_EQ(Host().messages.size(), 1u);
  EXPECT_EQ(Host().messages[0], "File reading problem, not enough information was read.");
  EXPECT_TRUE(SeekFile(h, 4));
  EXPECT_TRUE(ReadFromFile(h, buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(SeekFileEnd(h), 10u);
  CloseFile(h);
}

TEST(FileAccess, WriteSeekAndReadBackOnDisk) {
  TempFolder dir;
  HeldTestFolder folder(dir);
  FileHandle h = CreateFileIn(folder.Get(), Part("new.bin"), "new.bin");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetFileLength(h), 0u);
  EXPECT_TRUE(WriteToFile(h, "hello", 5));
  EXPECT_TRUE(SeekFile(h, 1));
  char back[4] = {};
  EXPECT_TRUE(ReadFromFile(h, back, 4));
  EXPECT_EQ(std::string(back, 4), "ello");
  EXPECT_TRUE(SetFileStamp(h, 130000000000000000ull));
  CloseFile(h);
  EXPECT_EQ(ReadAll(dir / "new.bin"), "hello");
  EXPECT_TRUE(Host().messages.empty());
}

TEST(FileAccess, MemoryFileReadsSeeksAndRefusesWrites) {
  const char data[26] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                         'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'};
  FileHandle h = OpenMemoryFile(data, sizeof data);
  EXPECT_EQ(h, kMemoryArchiveHandle);
  EXPECT_EQ(GetFileLength(h), 26u);
  EXPECT_TRUE(SeekFile(h, 16));
  char buffer[16] = {};
  EXPECT_FALSE(ReadFromFile(h, buffer, 16));  // 10 left
  EXPECT_EQ(std::string(buffer, 10), "qrstuvwxyz");
  EXPECT_FALSE(ReadFromFile(h, buffer, 1));   // position stayed at the end
  EXPECT_TRUE(SeekFile(h, 1000));             // any offset is accepted
  EXPECT_FALSE(ReadFromFile(h, buffer, 1));
  EXPECT_FALSE(WriteToFile(h, "x", 1));
  EXPECT_FALSE(SetFileStamp(h, 1));
  EXPECT_EQ(SeekFileEnd(h), 26u);
  EXPECT_TRUE(Host().messages.empty());
  CloseFile(h);
  EXPECT_EQ(h, nullptr);
  FileHandle none = nullptr;
  CloseFile(none);
  EXPECT_EQ(none, nullptr);
}

TEST(FileAccess, ExistenceChecks) {
  TempFolder dir;
  WriteAll(dir / "file.txt", "x");
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  struct Case {
    std::string path;
    bool file, folder;
  } cases[] = {
      {dir / "file.txt", true, false},
      {dir / "folder", false, true},
      {dir / "nothing", false, false},
      {dir / "fil*.txt", true, false},
      {dir / "fold?r", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path.c_str()), c.file) << c.path;
    EXPECT_EQ(FolderExists(c.path.c_str()), c.folder) << c.path;
  }
  EXPECT_TRUE(Host().messages.empty());
}
}  // namespace
