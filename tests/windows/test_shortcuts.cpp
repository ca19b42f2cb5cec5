// The game's shortcuts written through the shell and read back through the shell link object.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "engine/install_state.h"
#include "engine/shortcuts.h"
#include "platform/text.h"
#include "windows_fixture.h"

namespace {
struct Link {
  bool found = false;
  std::string path, directory, description;
};

Link ReadLink(const std::string& file) {
  Link link;
  IShellLinkA* shell = nullptr;
  IPersistFile* persist = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell))))
    return link;
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(wide, STGM_READ))) {
    char text[MAX_PATH * 2] = "";
    link.found = true;
    shell->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
    link.path = text;
    text[0] = 0;
    shell->GetWorkingDirectory(text, MAX_PATH);
    link.directory = text;
    text[0] = 0;
    shell->GetDescription(text, MAX_PATH);
    link.description = text;
  }
  if (persist) persist->Release();
  shell->Release();
  return link;
}

std::string Folder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string SingleBackslashes(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out += c;
  }
  return out;
}

const char* const kLinkNames[] = {"Play Zarlo.lnk", "Zarlo Web Site.lnk", "Zarlo Help & Support.lnk",
                                  "Zarlo Latest Information.lnk", "Uninstall Zarlo.lnk"};

class Shortcuts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  static void TearDownTestSuite() { CoUninitialize(); }
  void SetUp() override {
    // An installed game: the targets exist, as they do when the shortcuts are made.
    MakeFolders(game / "Uninstall");
    WriteBytes(game / "Zarlo.exe", "MZ");
    WriteBytes(game / "Uninstall\\Uninstall.exe", "MZ");
    CopyText(gInstallFolder, kPathSize, game.folder().c_str());
    userPrograms = Folder(CSIDL_PROGRAMS);
    commonPrograms = Folder(CSIDL_COMMON_PROGRAMS);
    userDesktop = Folder(CSIDL_DESKTOPDIRECTORY);
    commonDesktop = Folder(CSIDL_COMMON_DESKTOPDIRECTORY);
    DeleteAllShortcuts();
  }
  void TearDown() override {
    DeleteAllShortcuts();
    CopyText(gGroupFolder, kPathSize, kMakerGroupFolder);
    gMakerGroupChoice = 1;
    gDesktopIcons = 1;
    gInstallFolder[0] = 0;
  }

  // Every place a link of the game could be, and whether one is there.
  std::vector<std::string> AllLinksFound() {
    std::vector<std::string> found;
    for (const std::string& programs : {userPrograms, commonPrograms})
      for (const char* group : {"Vantrel\\Zarlo", "Zarlo"})
        for (const char* name : kLinkNames)
          if (PathExists(programs + "\\" + group + "\\" + name)) found.push_back(programs + "\\" + group + "\\" + name);
    for (const std::string& desktop : {userDesktop, commonDesktop})
      for (const char* name : kLinkNames)
        if (PathExists(desktop + "\\" + name)) found.push_back(desktop + "\\" + name);
    return found;
  }

  void ExpectGameLinks(const std::string& group, bool desktop) {
    std::string common = commonPrograms + "\\" + group + "\\";
    std::string user = userPrograms + "\\" + group + "\\";
    std::string install = game.path();

    Link play = ReadLink(common + "Play Zarlo.lnk");
    ASSERT_TRUE(play.found) << common;
    EXPECT_EQ(play.path, install + "\\Zarlo.exe");
    EXPECT_EQ(play.directory, install);
    EXPECT_EQ(play.description, "Play Zarlo");

    struct Web {
      const char* file;
      const char* address;
      const char* description;
    } webLinks[] = {{"Zarlo Web Site.lnk", "http://www.vantrel.com", "Zarlo Web Site"},
                    {"Zarlo Help & Support.lnk", "http://www.vantrel.com/help.html", "Zarlo Help & Support"},
                    {"Zarlo Latest Information.lnk", "http://www.vantrel.com/news.html", "Zarlo Latest Information"}};
    for (const Web& w : webLinks) {
      Link web = ReadLink(common + w.file);
      ASSERT_TRUE(web.found) << w.file;
      EXPECT_EQ(web.description, w.description);
      EXPECT_EQ(web.directory, w.address);  // no backslash: the whole address
      // Windows keeps the address as the path; Wine makes it a file name below the current folder, with
      // the separators as backslashes and the doubled one single.
      EXPECT_TRUE(EndsWith(SingleBackslashes(web.path), SingleBackslashes(w.address))) << web.path;
    }

    Link uninstall = ReadLink(user + "Uninstall Zarlo.lnk");
    ASSERT_TRUE(uninstall.found) << user;
    EXPECT_EQ(uninstall.path, install + "\\Uninstall\\Uninstall.exe");
    EXPECT_EQ(uninstall.directory, install + "\\Uninstall");
    EXPECT_EQ(uninstall.description, "Uninstall Zarlo");

    std::vector<std::string> expected = {user + "Uninstall Zarlo.lnk"};
    for (const char* name : kLinkNames)
      if (std::string(name) != "Uninstall Zarlo.lnk") expected.push_back(common + name);
    if (desktop) {
      expected.push_back(commonDesktop + "\\Play Zarlo.lnk");
      Link icon = ReadLink(commonDesktop + "\\Play Zarlo.lnk");
      EXPECT_EQ(icon.path, install + "\\Zarlo.exe");
      EXPECT_EQ(icon.directory, install);
      EXPECT_EQ(icon.description, "Play Zarlo");
    }
    std::vector<std::string> found = AllLinksFound();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }

  WinTempFolder game;
  std::string userPrograms, commonPrograms, userDesktop, commonDesktop;
};
}  // namespace

TEST_F(Shortcuts, FoldersOfTheSystemAreDistinct) {
  // The tests below tell the two scopes apart by folder.
  EXPECT_NE(userPrograms, "");
  EXPECT_NE(commonPrograms, "");
  EXPECT_NE(userPrograms, commonPrograms);
  EXPECT_NE(userDesktop, commonDesktop);
}

TEST_F(Shortcuts, MakerGroupWithDesktopIcon) {
  CreateAllShortcuts();
  ExpectGameLinks("Vantrel\\Zarlo", true);
}

TEST_F(Shortcuts, ProductGroupWithoutDesktopIcon) {
  CopyText(gGroupFolder, kPathSize, "Zarlo");
  gMakerGroupChoice = 0;
  gDesktopIcons = 0;
  CreateAllShortcuts();
  ExpectGameLinks("Zarlo", false);
  EXPECT_FALSE(IsFolder(commonPrograms + "\\Vantrel\\Zarlo"));
}

TEST_F(Shortcuts, CreateShortcutReportsWhetherTheLinkWasSaved) {
  std::string target = game / "Zarlo.exe";
  EXPECT_TRUE(CreateShortcut(target.c_str(), "Play Zarlo.lnk", "Play Zarlo", false, true));
  EXPECT_EQ(ReadLink(userPrograms + "\\Vantrel\\Zarlo\\Play Zarlo.lnk").description, "Play Zarlo");
  // A group folder that cannot be created (a file holds its name): the save fails quietly. With the
  // desktop icon the last link attempted is the desktop's, which is saved.
  WriteBytes(commonPrograms + "\\Blocked", "a file, not a folder");
  CopyText(gGroupFolder, kPathSize, "Blocked");
  EXPECT_FALSE(CreateShortcut(target.c_str(), "Play Zarlo.lnk", "Play Zarlo", false, false));
  EXPECT_FALSE(IsFolder(commonPrograms + "\\Blocked"));
  EXPECT_TRUE(CreateShortcut(target.c_str(), "Play Zarlo.lnk", "Play Zarlo", true, false));
  EXPECT_EQ(ReadLink(commonDesktop + "\\Play Zarlo.lnk").path, target);
  DeleteFileA((commonPrograms + "\\Blocked").c_str());
}

TEST_F(Shortcuts, DeleteAllShortcutsRemovesEveryLinkAndTheEmptiedGroups) {
  // Links of both group choices and both scopes, as earlier installations may have left them.
  CreateAllShortcuts();
  CopyText(gGroupFolder, kPathSize, "Zarlo");
  gDesktopIcons = 0;
  CreateAllShortcuts();
  WriteBytes(userDesktop + "\\Play Zarlo.lnk", "old");
  ASSERT_FALSE(AllLinksFound().empty());

  DeleteAllShortcuts();
  EXPECT_EQ(AllLinksFound(), std::vector<std::string>{});
  for (const std::string& programs : {userPrograms, commonPrograms}) {
    EXPECT_FALSE(IsFolder(programs + "\\Vantrel\\Zarlo"));
    EXPECT_FALSE(IsFolder(programs + "\\Vantrel"));  // emptied: gone
    EXPECT_FALSE(IsFolder(programs + "\\Zarlo"));
  }
  EXPECT_TRUE(IsFolder(userDesktop));  // the desktop folders are never removed
  EXPECT_TRUE(IsFolder(commonDesktop));
}

TEST_F(Shortcuts, AMakerFolderHoldingAnotherProductStays) {
  CreateAllShortcuts();
  std::string other = commonPrograms + "\\Vantrel\\Other Game";
  MakeFolders(other);
  WriteBytes(other + "\\Play Other.lnk", "x");
  DeleteAllShortcuts();
  EXPECT_FALSE(IsFolder(commonPrograms + "\\Vantrel\\Zarlo"));
  EXPECT_TRUE(IsFolder(commonPrograms + "\\Vantrel"));
  EXPECT_TRUE(PathExists(other + "\\Play Other.lnk"));
  EXPECT_FALSE(IsFolder(userPrograms + "\\Vantrel"));
  DeleteTree(commonPrograms + "\\Vantrel");
}

// The current user's Programs in a profile named "Łukasz": best fit spells it "Lukasz", which may be
// another user's profile. The link goes where the shell says, and the twin is never touched: with UTF-8
// as the code page (Windows 10 1903 and later) the name is spelled exactly; with a code page that cannot
// spell it, no link is made at all.
TEST_F(Shortcuts, AStartMenuNamedOutsideTheCodePageNeverReachesItsBestFitTwin) {
  WinTempFolder profiles;
  const std::wstring base = Widen(profiles.path());
  const std::wstring programs = base + L"\\\u0141ukasz\\Programs";
  const std::wstring twinGroup = base + L"\\Lukasz\\Programs\\Vantrel\\Zarlo";
  const std::wstring twinLink = twinGroup + L"\\Uninstall Zarlo.lnk";
  for (const std::wstring& folder : {programs, twinGroup})
    for (size_t i = base.size() + 1; i <= folder.size(); ++i)
      if (i == folder.size() || folder[i] == L'\\') CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
  WriteBytes(twinLink, "the other user's");
  const std::vector<std::wstring> twinAsItWas = {L"Uninstall Zarlo.lnk"};
  const bool spelled = GetACP() == CP_UTF8;

  RedirectedShellFolder redirected(L"Programs", programs);
  ASSERT_TRUE(redirected.set());
  CreateAllShortcuts();
  if (spelled) {
    Link uninstall = ReadLink(Utf8(programs + L"\\Vantrel\\Zarlo\\Uninstall Zarlo.lnk"));
    EXPECT_TRUE(uninstall.found);
    EXPECT_EQ(uninstall.path, game.path() + "\\Uninstall\\Uninstall.exe");
  } else {
    EXPECT_EQ(FolderNames(programs), std::vector<std::wstring>{});
  }
  EXPECT_EQ(FolderNames(twinGroup), twinAsItWas);
  EXPECT_TRUE(ReadBytes(twinLink) == "the other user's") << "the twin's file was written over";

  DeleteAllShortcuts();
  EXPECT_EQ(FolderNames(programs), std::vector<std::wstring>{});  // the link and its emptied group go
  EXPECT_EQ(FolderNames(twinGroup), twinAsItWas);
  EXPECT_TRUE(ReadBytes(twinLink) == "the other user's") << "the twin's file was written over";
}
