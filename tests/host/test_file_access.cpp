#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_access.h"
#include "platform/host_record.h"
#include "temp_folder.h"

namespace {
const std::string kOpenText = "Could not open/read from a file that was asked for.";

std::string Named(const std::string& text, const std::string& name) { return text + "\n\nThe file is called " + name; }

TEST(FileAccess, OpenFailuresNameTheFileAsGiven) {
  TempFolder dir;
  std::string missing = dir / "missing.txt";
  EXPECT_EQ(OpenFileForRead(missing.c_str()), nullptr);
  EXPECT_EQ(OpenFileForUpdate(missing.c_str(), false), nullptr);
  std::string nofolder = dir / "no folder/x.bin";
  EXPECT_EQ(CreateNewFile(nofolder.c_str()), nullptr);
  ASSERT_EQ(Host().messages.size(), 3u);
  EXPECT_EQ(Host().messages[0], Named(kOpenText, missing));
  EXPECT_EQ(Host().messages[1], Named(kOpenText, missing));
  EXPECT_EQ(Host().messages[2], Named("Could not create a file that was asked for.", nofolder));
}

TEST(FileAccess, LockViolationIsWaitedOutEvery500ms) {
  TempFolder dir;
  WriteAll(dir / "locked.bin", "abc");
  Host().openErrors = {33, 33, 33};
  FileHandle h = OpenFileForUpdate((dir / "locked.bin").c_str(), false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Host().sleeps, (std::vector<uint32_t>{500, 500, 500}));
  EXPECT_TRUE(Host().messages.empty());
  CloseFile(h);
  EXPECT_EQ(h, nullptr);
}

TEST(FileAccess, SharingViolationFailsAtOnce) {
  TempFolder dir;
  WriteAll(dir / "shared.bin", "abc");
  Host().openErrors = {32, 32};  // the second stays unused: no retry
  EXPECT_EQ(CreateNewFile((dir / "shared.bin").c_str()), nullptr);
  EXPECT_TRUE(Host().sleeps.empty());
  EXPECT_EQ(Host().openErrors.size(), 1u);
  ASSERT_EQ(Host().messages.size(), 1u);
}

TEST(FileAccess, ReadOpenFallsBackToTheBareNameInTheCurrentFolder) {
  TempFolder dir;
  WriteAll(dir / "readme.txt", "here");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  FileHandle h = OpenFileForRead("\\no such folder\\readme.txt");
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_NE(h, nullptr);
  char got[4] = {};
  EXPECT_TRUE(ReadFromFile(h, got, 4));
  EXPECT_EQ(std::string(got, 4), "here");
  CloseFile(h);
  EXPECT_TRUE(Host().messages.empty());
}

TEST(FileAccess, ReadOpenOfABareNameTriesTwiceThenReportsOnce) {
  Host().openErrors = {2, 2, 2};
  EXPECT_EQ(OpenFileForRead("nothing-here.txt"), nullptr);
  EXPECT_EQ(Host().openErrors.size(), 1u);
  ASSERT_EQ(Host().messages.size(), 1u);
  EXPECT_EQ(Host().messages[0], Named(kOpenText, "nothing-here.txt"));
}

TEST(FileAccess, ShortDiskReadKeepsTheBytesAndReports) {
  TempFolder dir;
  WriteAll(dir / "ten.bin", "0123456789");
  FileHandle h = OpenFileForRead((dir / "ten.bin").c_str());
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

TEST(FileAccess, WriteUpdateAndCreateRoundTrip) {
  TempFolder dir;
  std::string name = dir / "new.bin";
  FileHandle h = OpenFileForUpdate(name.c_str(), true);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(WriteToFile(h, "hello", 5));
  CloseFile(h);
  h = CreateNewFile(name.c_str());  // truncates
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetFileLength(h), 0u);
  EXPECT_TRUE(WriteToFile(h, "xy", 2));
  CloseFile(h);
  EXPECT_EQ(ReadAll(name), "xy");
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

TEST(FileAccess, TemporaryFileLeavesNothingBehind) {
  TempFolder dir;
  setenv("TMPDIR", dir.path().c_str(), 1);
  FileHandle h = CreateTempFile();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(WriteToFile(h, "directory", 9));
  EXPECT_TRUE(SeekFile(h, 0));
  char back[9];
  EXPECT_TRUE(ReadFromFile(h, back, 9));
  CloseFile(h);
  unsetenv("TMPDIR");
  EXPECT_EQ(CountEntries(dir.path()), 0);
}
}  // namespace
