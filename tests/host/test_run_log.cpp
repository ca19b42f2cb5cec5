// The run's log: one line per entry with the time and the program, appended to what is there; every
// message of the file access layer is noted in it, and in an unattended run it goes only there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "temp_folder.h"

namespace {
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The entries of the log, each line's time and program checked and cut off.
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> entries;
  const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d host\[\d+\]: (.*)\r$)");
  for (const std::string& line : Lines(ReadAll(path))) {
    std::smatch m;
    if (std::regex_match(line, m, prefix)) entries.push_back(m[1]);
    else entries.push_back("<not a log line> " + line);
  }
  return entries;
}

class RunLog : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseRunLog();
    gSilent = false;
  }
  TempFolder dir;
};

TEST_F(RunLog, WithoutALogNothingIsWritten) {
  LogText("nowhere");
  ShowMessage("shown only");
  EXPECT_FALSE(RunLogIsOpen());
  EXPECT_EQ(Host().messages, std::vector<std::string>{"shown only"});
}

TEST_F(RunLog, AppendsOneLinePerEntryAndNotesEveryMessage) {
  const std::string path = dir / "setup.log";
  WriteAll(path, "an earlier run\r\n");
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  LogText("Installing into C:\\Games\\Zarlo\\");
  LogFormat("Copied %u of %u entries, %s", 3u, 149u, "then stopped");
  ShowMessage("Could not create a file that was asked for.\n\nThe file is called C:\\Games\\Zarlo\\a b.txt");
  LogText("ends with a break\r\n");
  LogText("");
  EXPECT_EQ(Host().messages.size(), 1u);  // shown as well: the run has windows
  CloseRunLog();
  const std::vector<std::string> lines = Lines(ReadAll(path));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "an earlier run\r");
  ASSERT_TRUE(OpenRunLog(path.c_str()));  // a second run appends behind the first
  LogText("the next run");
  CloseRunLog();
  std::vector<std::string> entries = Entries(path);
  ASSERT_FALSE(entries.empty());
  entries.erase(entries.begin());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "Installing into C:\\Games\\Zarlo\\",
                         "Copied 3 of 149 entries, then stopped",
                         "Message: Could not create a file that was asked for. The file is called C:\\Games\\Zarlo\\a b.txt",
                         "ends with a break",
                         "",
                         "the next run",
                     }));
}

TEST_F(RunLog, AnUnattendedRunShowsNothingAndLogsEveryMessage) {
  const std::string path = dir / "silent.log";
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  gSilent = true;
  ShowMessage("File writing problem, not enough information was written.");
  ShowNamedMessage(kOpenFailedText, "C:\\Games\\Zarlo\\uninstall\\manifest.txt");
  EXPECT_TRUE(Host().messages.empty());
  CloseRunLog();
  EXPECT_EQ(Entries(path), (std::vector<std::string>{
                               "Message: File writing problem, not enough information was written.",
                               "Message: Could not open/read from a file that was asked for. The file is called "
                               "C:\\Games\\Zarlo\\uninstall\\manifest.txt",
                           }));
}

TEST_F(RunLog, AnEntryLongerThanALineIsCutNotOverrun) {
  const std::string path = dir / "long.log";
  ASSERT_TRUE(OpenRunLog(path.c_str()));
  const std::string longText(5000, 'x');
  LogText(longText.c_str());
  LogText("after");
  CloseRunLog();
  const std::vector<std::string> entries = Entries(path);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_GT(entries[0].size(), 1000u);
  EXPECT_EQ(entries[0].find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(entries[1], "after");
}

TEST_F(RunLog, ALogThatCannotBeOpenedIsSaid) {
  EXPECT_FALSE(OpenRunLog((dir / "no such folder/x.log").c_str()));
  EXPECT_FALSE(RunLogIsOpen());
}

// The log is opened as itself: a link at its name, a second name of another file or a folder is refused,
// and what they lead to keeps its bytes.
TEST_F(RunLog, ALinkAHardLinkOrAFolderIsRefused) {
  WriteAll(dir / "victim.txt", "the user's");
  ASSERT_EQ(symlink("victim.txt", (dir / "file link.log").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.txt", (dir / "dangling.log").c_str()), 0);
  ASSERT_EQ(link((dir / "victim.txt").c_str(), (dir / "hard link.log").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "folder.log").c_str(), 0755), 0);
  for (const char* name : {"file link.log", "dangling.log", "hard link.log", "folder.log"}) {
    EXPECT_FALSE(OpenRunLog((dir / name).c_str())) << name;
    LogText("not to be written");
    CloseRunLog();
  }
  EXPECT_EQ(ReadAll(dir / "victim.txt"), "the user's");
  EXPECT_FALSE(PathExists(dir / "nowhere.txt"));
}
}  // namespace
