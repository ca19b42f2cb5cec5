// The file access layer on its Win32 back end: the real calls, their failures and their exact messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "message_watcher.h"
#include "platform/file_access.h"
#include "windows_fixture.h"

namespace {
using Texts = std::vector<std::string>;

// A disk handle made here directly: the layer opens nothing by a path (the held folders hand out the
// handles below a game folder, OpenProgramFile the program's own).
HANDLE OpenDirectly(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override { TakeMessageBoxes(); }
  WinTempFolder dir;
};
}  // namespace

TEST_F(FileAccess, ReadWriteSeekAndSizeOnDisk) {
  std::string path = dir / "data.bin";
  FileHandle f = OpenDirectly(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteToFile(f, "0123456789", 10));
  EXPECT_EQ(GetFileLength(f), 10u);
  EXPECT_TRUE(SeekFile(f, 4));
  char buffer[8] = {};
  EXPECT_TRUE(ReadFromFile(f, buffer, 3));
  EXPECT_STREQ(buffer, "456");
  EXPECT_EQ(SeekFileEnd(f), 10u);
  EXPECT_TRUE(SeekFile(f, 0));
  EXPECT_TRUE(WriteToFile(f, "ab", 2));
  CloseFile(f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(ReadBytes(path), "ab23456789");
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(FileAccess, TheProgramsOwnFileOpensForReading) {
  FileHandle program = OpenProgramFile();
  ASSERT_NE(program, nullptr);
  char magic[2] = {};
  EXPECT_TRUE(ReadFromFile(program, magic, 2));
  EXPECT_EQ(std::string(magic, 2), "MZ");
  EXPECT_FALSE(WriteToFile(program, "x", 1));  // opened for reading only
  CloseFile(program);
  EXPECT_EQ(TakeMessageTexts(), Texts{"Unable to write information to a file."});
}

TEST_F(FileAccess, FailuresShowTheirExactMessage) {
  // Reading past the end: the bytes that were there stay in the destination.
  std::string path = dir / "short.bin";
  WriteBytes(path, "abcde");
  FileHandle f = OpenDirectly(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  EXPECT_FALSE(ReadFromFile(f, buffer, 8));
  EXPECT_EQ(std::string(buffer, 6), "abcde#");
  // A handle opened for reading refuses writes.
  EXPECT_FALSE(WriteToFile(f, "x", 1));
  CloseFile(f);
  EXPECT_EQ(TakeMessageTexts(),
            (Texts{"File reading problem, not enough information was read.", "Unable to write information to a file."}));

  // A handle opened for writing only refuses reads: the call itself fails.
  HANDLE writeOnly = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFromFile(writeOnly, buffer, 1));
  CloseHandle(writeOnly);
  EXPECT_EQ(TakeMessageTexts(), Texts{"Could not open/read from a file that was asked for."});

  // A handle that is not a file: size and seeks fail.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(GetFileLength(event), 0u);
  EXPECT_FALSE(SeekFile(event, 3));
  EXPECT_EQ(SeekFileEnd(event), 0xFFFFFFFFu);
  CloseHandle(event);
  EXPECT_EQ(TakeMessageTexts(), (Texts{"Could not determine the size of one of the files that is needed.",
                                       "Could not move to the position in the file that is needed.",
                                       "Could not move to the position in the file that is needed."}));
}

TEST_F(FileAccess, MessagesCarryTheCaption) {
  ShowNamedMessage(kOpenFailedText, (dir / "none.bin").c_str());
  std::vector<WatchedBox> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Zarlo Setup v1.0");
  EXPECT_EQ(boxes[0].text, std::string(kOpenFailedText) + "\n\nThe file is called " + (dir / "none.bin"));
}

TEST_F(FileAccess, ExistenceChecks) {
  WriteBytes(dir / "file.txt", "x");
  CreateDirectoryA((dir / "folder").c_str(), nullptr);
  struct Case {
    std::string path;
    bool file, folder;
  } cases[] = {
      {dir / "file.txt", true, false},
      {dir / "folder", false, true},
      {dir / "nothing", false, false},
      {dir / "*.txt", true, false},
      {dir / "fold*", false, true},
      {dir / "*.none", false, false},
      {dir.path(), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path.c_str()), c.file) << c.path;
    EXPECT_EQ(FolderExists(c.path.c_str()), c.folder) << c.path;
  }
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(FileAccess, MemoryFileReadsAndRefusesWrites) {
  const char data[] = "abcdefghijklmnopqrstuvwxyz";
  FileHandle m = OpenMemoryFile(data, 26);
  EXPECT_EQ(m, kMemoryArchiveHandle);
  EXPECT_EQ(GetFileLength(m), 26u);
  EXPECT_TRUE(SeekFile(m, 16));
  char buffer[17];
  memset(buffer, '#', sizeof buffer);
  EXPECT_FALSE(ReadFromFile(m, buffer, 16));  // 10 bytes left
  EXPECT_EQ(std::string(buffer, 11), "qrstuvwxyz#");
  char one = '#';
  EXPECT_FALSE(ReadFromFile(m, &one, 1));  // the position stayed at the end
  EXPECT_EQ(one, '#');
  EXPECT_FALSE(WriteToFile(m, "zz", 2));
  EXPECT_EQ(std::string(data), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(SeekFileEnd(m), 26u);
  CloseFile(m);
  EXPECT_EQ(m, nullptr);
  FileHandle none = nullptr;
  CloseFile(none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}
