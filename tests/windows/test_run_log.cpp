// The run's log on Windows: two programs append to one log in turn (the uninstaller and its copy), and
// every message box goes through one place that notes it in the log and, in an unattended run, shows
// nothing at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "message_watcher.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "windows_fixture.h"

namespace {
// The entries of the log: each line's time and program cut off (and checked to be there).
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> entries;
  const std::string text = ReadBytes(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t program = line.find(" windows_tests.exe[");
    const size_t colon = line.find("]: ");
    entries.push_back(program == 19 && colon != std::string::npos ? line.substr(colon + 3) : "<not a log line> " + line);
    at = end + 2;
  }
  return entries;
}

class RunLogOnWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseRunLog();
    gSilent = false;
  }
  WinTempFolder dir;
};
}  // namespace

TEST_F(RunLogOnWindows, TwoWritersAppendInTurn) {
  const std::string path = dir / "two writers.log";
  WriteBytes(path, "");
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  LogHandle other = SystemOpenLog(path.c_str());  // the copy's, open at the same time
  ASSERT_TRUE(other);
  LogText("the uninstaller starts its copy");
  const char copyLine[] = "the copy's line\r\n";
  EXPECT_TRUE(SystemAppendLog(other, copyLine, sizeof copyLine - 1));
  LogText("the uninstaller again");
  SystemCloseLog(other);
  CloseRunLog();
  EXPECT_EQ(Entries(path), (std::vector<std::string>{"the uninstaller starts its copy",
                                                     "<not a log line> the copy's line",
                                                     "the uninstaller again"}));
}

TEST_F(RunLogOnWindows, NamesOutsideTheCodePageAreWrittenInUtf8) {
  const std::string path = dir / "utf8.log";
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  ShowMessageBoxW(nullptr, L"K\u00f8benhavn \u65e5\u672c", MB_OK);  // shown: the watcher presses OK
  CloseRunLog();
  TakeMessageBoxes();
  EXPECT_EQ(Entries(path), std::vector<std::string>{"Message: K\xc3\xb8" "benhavn \xe6\x97\xa5\xe6\x9c\xac"});
}

TEST_F(RunLogOnWindows, AnUnattendedRunShowsNoBoxAndTakesTheAnswerThatStops) {
  const std::string path = dir / "boxes.log";
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  TakeMessageBoxes();
  gSilent = true;
  EXPECT_EQ(ShowMessageBox(nullptr, "Insufficient free space.", MB_ICONERROR), IDOK);
  EXPECT_EQ(ShowMessageBox(nullptr, "Create the folder?", MB_ICONQUESTION | MB_YESNO), IDNO);
  ShowMessage("Unable to write information to a file.");
  EXPECT_TRUE(TakeMessageBoxes().empty());
  // With windows the same boxes are shown, and noted with the answer given.
  gSilent = false;
  SetWatcherAnswer(IDYES);
  EXPECT_EQ(ShowMessageBox(nullptr, "Create the folder?", MB_ICONQUESTION | MB_YESNO), IDYES);
  SetWatcherAnswer(0);
  EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{"Create the folder?"});
  CloseRunLog();
  EXPECT_EQ(Entries(path), (std::vector<std::string>{
                               "Message: Insufficient free space.",
                               "Message: Create the folder?",
                               "Message: Unable to write information to a file.",
                               "Message: Create the folder?",
                               "Answer: Yes",
                           }));
}

// Two programs one after the other (the uninstaller, then its copy; or two runs): every line stays, the
// earlier run's too. An opener that emptied the log would lose them.
TEST_F(RunLogOnWindows, WritersOneAfterTheOtherKeepEveryLine) {
  const std::string path = dir / "in turn.log";
  WriteBytes(path, "an earlier run\r\n");
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  LogText("the uninstaller");
  CloseRunLog();
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  LogText("its copy");
  CloseRunLog();
  EXPECT_EQ(Entries(path), (std::vector<std::string>{"<not a log line> an earlier run", "the uninstaller", "its copy"}));
}

namespace {
struct LogPathCase {
  std::string what;
  std::string path;
  bool opens;
};

// Opens each path as the log, writes a line and closes it: the line lands in the log when it opens, and
// nowhere at all when it is refused.
void ExpectLogPaths(const std::vector<LogPathCase>& cases) {
  for (const LogPathCase& c : cases) {
    const std::string before = ReadBytes(c.path);
    EXPECT_EQ(OpenRunLog(c.path.c_str()), c.opens) << c.what;
    LogText("a line of the run");
    CloseRunLog();
    if (c.opens) {
      EXPECT_EQ(Entries(c.path).back(), "a line of the run") << c.what;
    } else {
      EXPECT_EQ(ReadBytes(c.path), before) << c.what;
    }
  }
}
}  // namespace

// The log's path as itself: a new file is made, a plain file is appended to, and anything else is
// refused with nothing written: a second name of another file (a hard link), a folder, a device, a
// stream of a file, a missing folder.
TEST_F(RunLogOnWindows, TheLogIsOpenedAsItself) {
  WriteBytes(dir / "victim.txt", "the user's");
  ASSERT_TRUE(CreateHardLinkA((dir / "hard link.log").c_str(), (dir / "victim.txt").c_str(), nullptr));
  MakeFolders(dir / "folder.log");
  WriteBytes(dir / "plain.log", "an earlier run\r\n");
  ExpectLogPaths({
      {"a new file", dir / "new.log", true},
      {"a plain file", dir / "plain.log", true},
      {"a hard link to the user's file", dir / "hard link.log", false},
      {"a folder", dir / "folder.log", false},
      {"a device", dir / "NUL", false},
      {"a stream of the user's file", dir / "victim.txt:stream", false},
      {"a missing folder", dir / "no such folder\\x.log", false},
  });
  EXPECT_EQ(ReadBytes(dir / "victim.txt"), "the user's");
  EXPECT_EQ(ReadBytes(dir / "plain.log").compare(0, 16, "an earlier run\r\n"), 0);
  // A name outside ASCII in the program's code page is made as that name (wide, on the system's side).
  if (GetACP() == 1252) {
    const std::string path = dir / "caf\xe9.log";
    ASSERT_TRUE(OpenRunLog(path.c_str()));
    LogText("a line");
    CloseRunLog();
    EXPECT_NE(GetFileAttributesW((std::wstring(dir.path().begin(), dir.path().end()) + L"\\caf\u00e9.log").c_str()),
              INVALID_FILE_ATTRIBUTES);
  }
}

// Links laid by run.sh (Windows programs cannot make them under Wine): a log folder holding a link to the
// user's folder, a link to the user's log and a link that leads nowhere. Each is refused and the user's
// folder keeps its bytes and gains no file. On Windows the file links are reparse points opened as
// themselves; Wine follows them, and the system's name of what opened tells.
TEST_F(RunLogOnWindows, ALogReachedThroughALinkIsRefused) {
  const char* drive = getenv("ZARLO_SCRATCH_DRIVE");
  const std::string root = drive ? std::string(drive) + "\\log" : "";
  if (root.empty() || !PathExists(root + "\\logs\\folder link")) GTEST_SKIP() << "run.sh lays the links";
  ExpectLogPaths({
      {"a plain log in the log folder", root + "\\logs\\plain.log", true},
      {"the user's log through a folder link", root + "\\logs\\folder link\\user.log", false},
      {"a new log through a folder link", root + "\\logs\\folder link\\new.log", false},
      {"a link to the user's log", root + "\\logs\\file link.log", false},
      {"a link that leads nowhere", root + "\\logs\\dangling.log", false},
  });
  EXPECT_EQ(ReadBytes(root + "\\victim\\user.log"), "the user's log");
  EXPECT_FALSE(PathExists(root + "\\victim\\new.log"));
  EXPECT_FALSE(PathExists(root + "\\victim\\nowhere.log"));
  DeleteFileA((root + "\\logs\\plain.log").c_str());
}
