// The one check of a folder that is to hold the game (InstallFolderRule), asked of the system the test
// runs on, for folders that are there and for folders not made yet; and the folder that the command line
// names (/D=PATH) taken as the installation folder, or refused with the rule it breaks, or with the
// recorded folder when an installation is recorded elsewhere.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "message_watcher.h"
#include "platform/process_state.h"
#include "platform/text.h"
#include "tests/windows/windows_fixture.h"
#include "wizard/pages.h"

namespace {
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  return SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

std::string Upper(std::string text) {
  CharUpperBuffA(&text[0], DWORD(text.size()));
  return text;
}

std::string Parent(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// A name of this test run's own, so that nothing of another run is met.
std::string Own(const std::string& name) { return name + " " + std::to_string(GetCurrentProcessId()); }

const char* RuleName(FolderRule rule) {
  switch (rule) {
    case FolderRule::Kept: return "kept";
    case FolderRule::NotBelowARoot: return "not below a root";
    case FolderRule::NoRoom: return "no room";
    case FolderRule::Reserved: return "reserved";
  }
  return "?";
}

// The refusal the wizard shows: the row's text with the folder in its place.
std::string Refusal(UiText row, const std::string& folder) {
  std::string text = Text(row);
  return text.replace(text.find("%s"), 2, folder);
}
}  // namespace

// Folders not there yet are judged where they would be made: below the Windows folder, ProgramData's
// Microsoft folder, or as a new profile they are the system's and the users'; inside Documents, in a
// folder of the game's or on a drive that is not there (nothing can be made there) they are not. Asking
// makes no folder.
TEST(InstallFolderRule, FoldersThereAndFoldersNotMadeYet) {
  const std::string windows = ShellFolder(CSIDL_WINDOWS), documents = ShellFolder(CSIDL_PERSONAL),
                    profile = ShellFolder(CSIDL_PROFILE), programData = ShellFolder(CSIDL_COMMON_APPDATA),
                    programs = ShellFolder(CSIDL_PROGRAM_FILES);
  ASSERT_FALSE(windows.empty() || documents.empty() || profile.empty() || programData.empty() || programs.empty());
  ASSERT_TRUE(IsWhereNamed(documents)) << "Documents is a link out of the test's system";
  WinTempFolder temp;
  struct Case {
    const char* what;
    std::string folder;
    FolderRule rule;
  } const cases[] = {
      {"the Windows folder", windows + "\\", FolderRule::Reserved},
      {"a new folder below it", windows + "\\" + Own("Zarlo") + "\\", FolderRule::Reserved},
      {"two new folders below it", windows + "\\" + Own("Games") + "\\Zarlo\\", FolderRule::Reserved},
      {"the Windows folder in another letter case", Upper(windows) + "\\", FolderRule::Reserved},
      {"a new folder below ProgramData\\Microsoft", programData + "\\Microsoft\\" + Own("Zarlo") + "\\",
       FolderRule::Reserved},
      {"Documents", documents + "\\", FolderRule::Reserved},
      {"a new folder in Documents", documents + "\\" + Own("My Games") + "\\Zarlo\\", FolderRule::Kept},
      {"a new profile on the way", Parent(profile) + "\\" + Own("newcomer") + "\\Zarlo\\", FolderRule::Reserved},
      {"a new folder of the user's own in the profile", profile + "\\" + Own("Games") + "\\", FolderRule::Kept},
      {"Program Files", programs + "\\", FolderRule::Reserved},
      {"the default folder, not made yet", programs + "\\" + Own("Vantrel") + "\\Zarlo\\", FolderRule::Kept},
      {"a folder of the game's that is there", temp.folder(), FolderRule::Kept},
      {"new folders below it", temp / "Games\\Zarlo\\", FolderRule::Kept},
      {"a drive that is not there", "Q:\\Games\\Zarlo\\", FolderRule::Kept},
      {"a drive's root", windows.substr(0, 3), FolderRule::NotBelowARoot},
      {"relative", "Games\\Zarlo\\", FolderRule::NotBelowARoot},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(RuleName(InstallFolderRule(c.folder.c_str())), RuleName(c.rule)) << c.what << ": " << c.folder;
    ReleaseGameFolders();  // each folder is asked by a run of its own
  }
  for (const std::string& made : {windows + "\\" + Own("Zarlo"), windows + "\\" + Own("Games"),
                                  programData + "\\Microsoft\\" + Own("Zarlo"), documents + "\\" + Own("My Games"),
                                  Parent(profile) + "\\" + Own("newcomer"), profile + "\\" + Own("Games"),
                                  programs + "\\" + Own("Vantrel"), temp / "Games"})
    EXPECT_FALSE(PathExists(made)) << "asking made " << made;
}

// A folder not made yet below a link to the Windows folder is the Windows folder's: the folder above it
// is reached by name, the link followed, and named where it really is.
TEST(InstallFolderRule, ANewFolderBelowALinkCountsWhereTheLinkLeads) {
  const char* aliases = getenv("ZARLO_ALIASES");
  if (!aliases || !IsFolder(std::string(aliases) + "\\windows alias")) GTEST_SKIP() << "run.sh lays the links";
  const std::string folder = std::string(aliases) + "\\windows alias\\" + Own("Zarlo") + "\\";
  EXPECT_EQ(InstallFolderRule(folder.c_str()), FolderRule::Reserved);
  EXPECT_EQ(InstallFolderRule((std::string(aliases) + "\\" + Own("Zarlo") + "\\").c_str()), FolderRule::Kept);
}

// /D=PATH: over a first installation the folder obeys the rules and becomes the installation folder;
// over a repair it must be the recorded folder, which stays as the record spells it. A refusal is one
// message box naming the folder (the recorded one when another is named), and leaves the installation
// folder as it was.
TEST(ChosenFolder, TakenOrRefusedWithTheRuleItBreaks) {
  const std::string windows = ShellFolder(CSIDL_WINDOWS);
  ASSERT_FALSE(windows.empty());
  WinTempFolder temp;
  const std::string game = temp / "Games\\Zarlo";
  const std::string tooLong = "C:\\" + std::string(256, 'x');  // 259 characters: no room for the backslash
  struct Case {
    const char* what;
    int repair;
    std::string recorded, chosen;
    bool taken;
    std::string folder;   // the installation folder afterwards
    std::string message;  // the refusal shown, if any
  } const cases[] = {
      {"a new folder", 0, "", game, true, game + "\\", ""},
      {"with its final backslash", 0, "", game + "\\", true, game + "\\", ""},
      {"relative", 0, "", "Games\\Zarlo", false, "", Refusal(FolderNotBelowARoot, "Games\\Zarlo")},
      {"a drive's root", 0, "", "C:\\", false, "", Refusal(FolderNotBelowARoot, "C:\\")},
      {"the Windows folder", 0, "", windows, false, "", Refusal(FolderReserved, windows)},
      {"too long to hold the game", 0, "", tooLong, false, "", Refusal(FolderTooLong, tooLong)},
      {"the recorded folder", 1, "E:\\Zarlo\\", "E:\\Zarlo", true, "E:\\Zarlo\\", ""},
      {"the recorded folder in another letter case", 1, "E:\\Zarlo\\", "e:\\zarlo\\", true, "E:\\Zarlo\\", ""},
      {"another folder than the recorded one", 1, "E:\\Zarlo\\", game, false, "E:\\Zarlo",
       Refusal(InstalledElsewhere, "E:\\Zarlo")},
  };
  const int savedRepair = gRepairFlag;
  TakeMessageBoxes();
  for (const Case& c : cases) {
    gRepairFlag = c.repair;
    CopyText(gInstallFolder, sizeof gInstallFolder, c.recorded.c_str());
    CopyText(gChosenFolder, sizeof gChosenFolder, c.chosen.c_str());
    EXPECT_EQ(TakeChosenFolder(nullptr), c.taken) << c.what;
    EXPECT_EQ(std::string(gInstallFolder), c.folder) << c.what;
    const std::vector<WatchedBox> boxes = TakeMessageBoxes();
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.empty()) << c.what;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0].text, c.message) << c.what;
      EXPECT_EQ(boxes[0].caption, gCaption) << c.what;
    }
    ReleaseGameFolders();
  }
  EXPECT_FALSE(PathExists(game)) << "taking the folder made it; Next on the location page does, after the free space";
  gRepairFlag = savedRepair;
  gInstallFolder[0] = 0;
  gChosenFolder[0] = 0;
}

// A folder named on the command line is judged by name before it is made; once made and held, it is
// judged again on the hold: were it led into a folder of the system's meanwhile (a link put above it), it
// is refused there. Here the name check is passed by, and the folder made below the Windows folder.
TEST(ChosenFolder, AFolderMadeWhereItIsReservedIsRefusedOnItsHold) {
  const std::string windows = ShellFolder(CSIDL_WINDOWS);
  ASSERT_FALSE(windows.empty());
  const std::string made = windows + "\\Zarlo chosen " + std::to_string(GetCurrentProcessId());
  TakeMessageBoxes();
  CopyText(gChosenFolder, sizeof gChosenFolder, made.c_str());
  CopyText(gInstallFolder, sizeof gInstallFolder, made.c_str());
  EXPECT_FALSE(SettleInstallFolder(nullptr));
  const std::vector<WatchedBox> boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Refusal(FolderReserved, made));
  ReleaseGameFolders();
  RemoveDirectoryA(made.c_str());
  gInstallFolder[0] = 0;
  gChosenFolder[0] = 0;
  gInstallFolderMade = 0;
}
