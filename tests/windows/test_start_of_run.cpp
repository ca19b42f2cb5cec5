// The start of every run, before anything is done (EndsAtTheStart, which WinMain runs first): an
// unattended run refuses a word that is no switch with 1639 and says so in its log, and ends with 1603
// when its log cannot be opened or is refused; a run with windows goes on, saying what it ignored or
// showing the file layer's message for the log.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "message_watcher.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "windows_fixture.h"

namespace {
using Texts = std::vector<std::string>;

// The entries of a log, each line's time and program cut off.
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> entries;
  const std::string text = ReadBytes(path);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t colon = line.find("]: ");
    entries.push_back(colon == std::string::npos ? "<not a log line> " + line : line.substr(colon + 3));
    at = end + 2;
  }
  return entries;
}

class StartOfRun : public ::testing::Test {
 protected:
  void SetUp() override { TakeMessageBoxes(); }
  void TearDown() override {
    CloseRunLog();
    gSilent = false;
  }
  // Runs the start with the command line; true when the run ends there.
  bool Start(const std::string& commandLine) {
    Switches switches;
    exitCode = -1;
    return EndsAtTheStart(commandLine.c_str(), &switches, &exitCode);
  }
  WinTempFolder dir;
  int exitCode = -1;
};
}  // namespace

TEST_F(StartOfRun, AnUnattendedRunRefusesAWordThatIsNoSwitch) {
  const std::string log = dir / "bad.log";
  const std::string commandLine = "/S /LOG=\"" + log + "\" /quiet";
  EXPECT_TRUE(Start(commandLine));
  EXPECT_EQ(exitCode, 1639);
  EXPECT_FALSE(RunLogIsOpen());  // the run has ended: its log is closed
  EXPECT_EQ(Entries(log), (std::vector<std::string>{
                              "Zarlo Setup v1.0 started with the command line: " + commandLine,
                              "Refused: /quiet is no switch of this program (/S, /LOG=PATH, /D=PATH, /?)",
                              "Result: 1639 (a bad command line)",
                          }));
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(StartOfRun, ARunWithWindowsNotesTheWordAndGoesOn) {
  const std::string log = dir / "windows.log";
  EXPECT_FALSE(Start("/quiet /LOG=\"" + log + "\""));
  EXPECT_TRUE(RunLogIsOpen());
  CloseRunLog();
  EXPECT_EQ(Entries(log).back(), "Ignored (a run with windows reads no switch but these): /quiet");
  EXPECT_EQ(TakeMessageTexts(), Texts{});
}

TEST_F(StartOfRun, AnUnattendedRunGoesOnWithItsLogOpen) {
  const std::string log = dir / "good.log";
  EXPECT_FALSE(Start("/s /log=\"" + log + "\""));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(RunLogIsOpen());
}

// A log that cannot be opened, or that is refused (a second name of a file of the user's), ends an
// unattended run with 1603 before anything is done; nothing is written anywhere. With windows the file
// layer's message names it, and the run goes on without a log.
TEST_F(StartOfRun, ALogThatCannotBeOpenedOrIsRefusedEndsAnUnattendedRun) {
  WriteBytes(dir / "victim.txt", "the user's");
  ASSERT_TRUE(CreateHardLinkA((dir / "hard link.log").c_str(), (dir / "victim.txt").c_str(), nullptr));
  const std::string logs[] = {dir / "no such folder\\setup.log", dir / "hard link.log"};
  for (const std::string& log : logs) {
    EXPECT_TRUE(Start("/S /LOG=\"" + log + "\"")) << log;
    EXPECT_EQ(exitCode, 1603) << log;
    EXPECT_FALSE(RunLogIsOpen()) << log;
    EXPECT_EQ(TakeMessageTexts(), Texts{}) << log;
    gSilent = false;

    EXPECT_FALSE(Start("/LOG=\"" + log + "\"")) << log;
    EXPECT_FALSE(RunLogIsOpen()) << log;
    EXPECT_EQ(TakeMessageTexts(), Texts{"Could not create a file that was asked for.\n\nThe file is called " + log}) << log;
  }
  EXPECT_EQ(ReadBytes(dir / "victim.txt"), "the user's");
  EXPECT_FALSE(PathExists(dir / "no such folder"));
}

TEST_F(StartOfRun, TheSwitchesListEndsTheRunWithNothingElseDone) {
  const std::string log = dir / "help.log";
  EXPECT_TRUE(Start("/S /? /LOG=\"" + log + "\""));
  EXPECT_EQ(exitCode, 0);
  const std::vector<WatchedBox> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Zarlo Setup v1.0");
  EXPECT_FALSE(PathExists(log));
}
