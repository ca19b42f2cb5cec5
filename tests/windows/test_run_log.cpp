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
