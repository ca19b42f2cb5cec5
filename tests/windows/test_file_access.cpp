// The file access layer on its Win32 back end: the real calls, their failures and their exact messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "message_watcher.h"
#include "platform/file_access.h"
#include "windows_fixture.h"

namespace {
const std::string kOpen = "Could not open/read from a file that was asked for.";
const std::string kCreate = "Could not create a file that was asked for.";
const std::string kNamed = "\n\nThe file is called ";

using Texts = std::vector<std::string>;

int CountTempFiles() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(folder) + "TMP*.tmp").c_str(), &found);
  int n = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do ++n;
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  return n;
}

// Keeps the current folder of the test program and puts it back afterwards.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) {
    GetCurrentDirectoryA(MAX_PATH, saved_);
    SetCurrentDirectoryA(folder.c_str());
  }
  ~CurrentFolder() { SetCurrentDirectoryA(saved_); }

 private:
  char saved_[MAX_PATH];
};

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override { TakeMessageBoxes(); }
  WinTempFolder dir;
};
}  // namespace

TEST_F(FileAccess, OpenCreateReadWriteSeekOnDisk) {
  std::string path = dir / "data.bin";
  FileHandle f = CreateNewFile(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(WriteToFile(f, "0123456789", 10));
  EXPECT_EQ(GetFileLength(f), 10u);
  EXPECT_TRUE(SeekFile(f, 4));
  char buffer[8] = {};
  EXPECT_TRUE(ReadFromFile(f, buffer, 3));
  EXPECT_STREQ(buffer, "456");
  EXPECT_EQ(SeekFileEnd(f), 10u);
  CloseFile(f);
  EXPECT_EQ(f, nullptr);

  f = OpenFileForUpdate(path.c_str(), false);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(WriteToFile(f, "ab", 2));
  CloseFile(f);
  EXPECT_EQ(ReadBytes(path), "ab23456789");

  std::string created = dir / "created.bin";
  f = OpenFileForUpdate(created.c_str(), true);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetFileLength(f), 0u);
  CloseFile(f);
  EXPECT_TRUE(PathExists(created));

  f = CreateNewFile(path.c_str());  // truncates
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetFileLength(f), 0u);
  CloseFile(f);
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(FileAccess, FailuresShowTheirExactMessage) {
  std::string missing = dir / "missing\\nothing.bin";
  EXPECT_EQ(OpenFileForUpdate(missing.c_str(), false), nullptr);
  EXPECT_EQ(OpenFileForUpdate(missing.c_str(), true), nullptr);  // its folder does not exist
  EXPECT_EQ(CreateNewFile(missing.c_str()), nullptr);
  EXPECT_EQ(TakeMessageTexts(), (Texts{kOpen + kNamed + missing, kOpen + kNamed + missing, kCreate + kNamed + missing}));

  // Reading past the end: the bytes that were there stay in the destination.
  std::string path = dir / "short.bin";
  WriteBytes(path, "abcde");
  FileHandle f = OpenFileForRead(path.c_str());
  ASSERT_NE(f, nullptr);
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
  EXPECT_EQ(TakeMessageTexts(), Texts{kOpen});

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
  std::string missing = dir / "none.bin";
  EXPECT_EQ(OpenFileForUpdate(missing.c_str(), false), nullptr);
  std::vector<WatchedBox> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Zarlo Setup v1.0");
}

TEST_F(FileAccess, SharingViolationFailsAtOnceWithTheOpenMessage) {
  std::string path = dir / "held.bin";
  WriteBytes(path, "held");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE probe = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(probe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 32u);  // the case under test is the sharing violation, not the lock violation

  EXPECT_EQ(OpenFileForRead(path.c_str()), nullptr);
  EXPECT_EQ(OpenFileForUpdate(path.c_str(), false), nullptr);
  EXPECT_EQ(CreateNewFile(path.c_str()), nullptr);
  CloseHandle(held);
  EXPECT_EQ(TakeMessageTexts(), (Texts{kOpen + kNamed + path, kOpen + kNamed + path, kCreate + kNamed + path}));
  EXPECT_EQ(ReadBytes(path), "held");
}

TEST_F(FileAccess, OpenForReadFallsBackToTheBareNameInTheCurrentFolder) {
  WriteBytes(dir / "bare.txt", "from the current folder");
  CurrentFolder here(dir.path());
  std::string elsewhere = dir / "no such folder\\bare.txt";
  FileHandle f = OpenFileForRead(elsewhere.c_str());
  ASSERT_NE(f, nullptr);
  char buffer[32] = {};
  EXPECT_TRUE(ReadFromFile(f, buffer, 23));
  EXPECT_STREQ(buffer, "from the current folder");
  CloseFile(f);
  EXPECT_EQ(TakeMessageTexts(), Texts{});

  // Neither the full name nor the bare one: one message with the caller's name.
  std::string nowhere = dir / "no such folder\\absent.txt";
  EXPECT_EQ(OpenFileForRead(nowhere.c_str()), nullptr);
  EXPECT_EQ(OpenFileForRead("absent.txt"), nullptr);
  EXPECT_EQ(TakeMessageTexts(), (Texts{kOpen + kNamed + nowhere, kOpen + kNamed + "absent.txt"}));
}

TEST_F(FileAccess, TempFileDisappearsWhenClosed) {
  int before = CountTempFiles();
  FileHandle f = CreateTempFile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(CountTempFiles(), before + 1);
  EXPECT_TRUE(WriteToFile(f, "directory copy", 14));
  EXPECT_TRUE(SeekFile(f, 0));
  char buffer[16] = {};
  EXPECT_TRUE(ReadFromFile(f, buffer, 14));
  EXPECT_STREQ(buffer, "directory copy");
  CloseFile(f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(CountTempFiles(), before);
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(FileAccess, TempFileWithoutATempFolderShowsTheCreateMessageWithoutName) {
  char tmp[MAX_PATH] = "", temp[MAX_PATH] = "";
  DWORD hadTmp = GetEnvironmentVariableA("TMP", tmp, MAX_PATH);
  DWORD hadTemp = GetEnvironmentVariableA("TEMP", temp, MAX_PATH);
  std::string gone = dir / "gone";
  SetEnvironmentVariableA("TMP", gone.c_str());
  SetEnvironmentVariableA("TEMP", gone.c_str());
  FileHandle f = CreateTempFile();
  SetEnvironmentVariableA("TMP", hadTmp ? tmp : nullptr);
  SetEnvironmentVariableA("TEMP", hadTemp ? temp : nullptr);
  EXPECT_EQ(f, nullptr);
  std::vector<WatchedBox> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kCreate);
  EXPECT_EQ(boxes[0].caption, "Zarlo Setup v1.0");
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
