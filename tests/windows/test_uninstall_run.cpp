// The uninstall run on a real installed tree: the manifest's files go, the folders they leave empty go,
// names that could leave the installation folder are never acted on.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "message_watcher.h"
#include "platform/text.h"
#include "windows_fixture.h"

namespace {
const char* const kInstalled[] = {
    "Zarlo.exe",
    "data root\\audio\\music\\menu.mp3",
    "data root\\audio\\voice.wav",
    "data root\\levels\\one.lvl",
    "UnInstall\\Manifest.txt",
    "UnInstall\\Uninstall.exe",
};

// The orphaned-files offer, counted; it declines.
int gOffers;
bool CountOffer() {
  ++gOffers;
  return false;
}

std::string AppData() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

class UninstallRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeMessageBoxes();
    gOffers = 0;
    WriteBytes(dir / "keep.txt", "keeps the test folder");
    game = dir / "Vantrel\\Zarlo";
    CopyText(gInstallFolder, kPathSize, (game + "\\").c_str());
    GetCurrentDirectoryA(MAX_PATH, savedFolder);
    SetCurrentDirectoryA(dir.path().c_str());  // no manifest.txt here for the bare-name fallback
  }
  void TearDown() override {
    SetCurrentDirectoryA(savedFolder);
    gInstallFolder[0] = 0;
  }

  // Installs the files of kInstalled with a manifest of the given text.
  void Install(const std::string& manifest) {
    for (const char* name : kInstalled) {
      std::string path = game + "\\" + name;
      MakeFolders(path.substr(0, path.rfind('\\')));
      WriteBytes(path, name);
    }
    WriteBytes(game + "\\UnInstall\\Manifest.txt", manifest);
  }

  static std::string FullManifest() {
    std::string text;
    for (const char* name : kInstalled) text += std::string(name) + "\r\n";
    return text;
  }

  WinTempFolder dir;
  std::string game;
  char savedFolder[MAX_PATH];
};
}  // namespace

TEST_F(UninstallRun, RemovesEveryFileAndTheEmptiedFolders) {
  Install(FullManifest());
  std::string appGame = AppData() + "\\Vantrel\\Zarlo";
  MakeFolders(appGame + "\\saves");
  WriteBytes(appGame + "\\saves\\slot1.sav", "s");
  WriteBytes(appGame + "\\options.cfg", "o");

  EXPECT_TRUE(RunUninstall(CountOffer));
  EXPECT_EQ(gOffers, 0);                      // nothing left to offer
  EXPECT_FALSE(PathExists(dir / "Vantrel"));  // the game's folder and its emptied parent
  EXPECT_TRUE(PathExists(dir / "keep.txt"));
  EXPECT_FALSE(PathExists(appGame));
  EXPECT_FALSE(PathExists(AppData() + "\\Vantrel"));
  EXPECT_TRUE(IsFolder(AppData()));
  EXPECT_EQ(TakeMessageBoxes().size(), 0u);  // no message, no orphaned-files page
}

TEST_F(UninstallRun, FilesTheManifestDoesNotNameStay) {
  // A file the game made later, a last name without its line end, and names that point outside.
  Install(FullManifest() + "..\\outside.txt\r\n" + game + "\\Zarlo.exe\r\n\\Vantrel\\root.txt\r\nZarlo.exe");
  MakeFolders(game + "\\data root\\gallery configurations");
  WriteBytes(game + "\\data root\\gallery configurations\\mine.cfg", "the user's");
  WriteBytes(dir / "Vantrel\\outside.txt", "outside");
  std::string appMaker = AppData() + "\\Vantrel";
  MakeFolders(appMaker + "\\Other Game");
  MakeFolders(appMaker + "\\Zarlo");

  EXPECT_TRUE(RunUninstall(CountOffer));
  EXPECT_EQ(gOffers, 1);  // the user's file is left: the offer is made, and declined
  EXPECT_EQ(TakeMessageBoxes().size(), 0u);
  EXPECT_EQ(ReadBytes(game + "\\data root\\gallery configurations\\mine.cfg"), "the user's");
  EXPECT_FALSE(PathExists(game + "\\data root\\audio"));
  EXPECT_FALSE(PathExists(game + "\\data root\\levels"));
  EXPECT_FALSE(PathExists(game + "\\UnInstall"));
  EXPECT_FALSE(PathExists(game + "\\Zarlo.exe"));
  EXPECT_EQ(ReadBytes(dir / "Vantrel\\outside.txt"), "outside");
  EXPECT_FALSE(PathExists(appMaker + "\\Zarlo"));
  EXPECT_TRUE(IsFolder(appMaker + "\\Other Game"));  // the maker's folder holds another game: it stays
  DeleteTree(appMaker);
}

TEST_F(UninstallRun, LastNameWithoutLineEndIsLeftInPlace) {
  std::string manifest = FullManifest();
  manifest.resize(manifest.size() - 2);  // "UnInstall\Uninstall.exe" loses its CR LF
  Install("\r\n" + manifest);            // and an empty first line names nothing
  EXPECT_TRUE(RunUninstall());
  EXPECT_EQ(TakeMessageBoxes().size(), 0u);
  EXPECT_EQ(ReadBytes(game + "\\UnInstall\\Uninstall.exe"), "UnInstall\\Uninstall.exe");
  EXPECT_FALSE(PathExists(game + "\\UnInstall\\Manifest.txt"));
  EXPECT_FALSE(PathExists(game + "\\Zarlo.exe"));
  EXPECT_FALSE(PathExists(game + "\\data root"));
}

// Without a readable manifest nothing shows the folder is the game's: nothing in or above it is
// touched, while the game's application data still goes.
TEST_F(UninstallRun, WithoutAManifestOnlyTheApplicationDataGoes) {
  struct Case {
    const char* what;
    bool installed;  // the game's files, with an empty manifest; otherwise no manifest at all
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"no manifest", false,
       {"Could not open/read from a file that was asked for.\n\nThe file is called " + game +
        "\\\\uninstall\\manifest.txt"}},
      {"empty manifest", true,
       {"Could not open/read from a file that was asked for.\n\nThe file is called " + game +
        "\\\\uninstall\\manifest.txt"}},
  };
  for (const Case& c : cases) {
    MakeFolders(game + "\\empty folder");
    WriteBytes(game + "\\mine.txt", "the user's");
    if (c.installed) Install("");
    std::string appGame = AppData() + "\\Vantrel\\Zarlo";
    MakeFolders(appGame);
    WriteBytes(appGame + "\\options.cfg", "o");

    EXPECT_FALSE(RunUninstall(CountOffer)) << c.what;
    EXPECT_EQ(gOffers, 0) << c.what << ": the forced removal is never offered without the manifest";
    EXPECT_EQ(TakeMessageTexts(), c.messages) << c.what;
    EXPECT_EQ(ReadBytes(game + "\\mine.txt"), "the user's") << c.what;
    EXPECT_TRUE(IsFolder(game + "\\empty folder")) << c.what;
    EXPECT_EQ(PathExists(game + "\\Zarlo.exe"), c.installed) << c.what;
    EXPECT_FALSE(PathExists(appGame)) << c.what;
    DeleteTree(dir / "Vantrel");
  }
}

TEST_F(UninstallRun, WithoutAnInstallationFolderNothingIsTouched) {
  // The current folder holds what a manifest relative to it would name.
  MakeFolders(dir / "uninstall");
  WriteBytes(dir / "uninstall\\manifest.txt", "keep.txt\r\nuninstall\\manifest.txt\r\n");
  WriteBytes(dir / "manifest.txt", "keep.txt\r\n");
  // Also the current folder named from the current drive's root ("\\users\\...\\"), which reaches it.
  const std::string fromRoot = dir.folder().substr(2);
  for (const std::string& folder : {std::string(""), std::string("Games\\Zarlo\\"), fromRoot,
                                    std::string("C:Games\\Zarlo\\"), std::string("C:\\")}) {
    CopyText(gInstallFolder, kPathSize, folder.c_str());
    EXPECT_FALSE(RunUninstall()) << folder;
  }
  EXPECT_TRUE(PathExists(dir / "keep.txt"));
  EXPECT_TRUE(PathExists(dir / "uninstall\\manifest.txt"));
  EXPECT_EQ(TakeMessageBoxes().size(), 0u);
}

// A file the game holds open stays: the run names it and does not succeed, whether the forced removal
// was declined or tried as well, so the caller keeps the records for a second uninstallation.
TEST_F(UninstallRun, AFileThatStaysIsNamedAndTheRunDoesNotSucceed) {
  const std::string held = game + "\\data root\\audio\\voice.wav";
  const std::string message = "Zarlo could not be removed completely. These files are still there:\n\n" + held +
                              "\n\nClose Zarlo and any program that may be using these files, then run the "
                              "un-install procedure again.";
  for (bool remove : {false, true}) {
    Install(FullManifest());
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    gOffers = 0;
    EXPECT_FALSE(RunUninstall(remove ? [] { return ++gOffers > 0; } : CountOffer)) << remove;
    CloseHandle(open);
    EXPECT_EQ(gOffers, 1) << remove;
    EXPECT_EQ(TakeMessageTexts(), std::vector<std::string>{message}) << remove;
    EXPECT_EQ(ReadBytes(held), "data root\\audio\\voice.wav") << remove;
    EXPECT_FALSE(PathExists(game + "\\Zarlo.exe")) << remove;
    // The uninstaller is back where the records point, with its manifest, so that it can run again.
    EXPECT_EQ(ReadBytes(game + "\\UnInstall\\Manifest.txt"), FullManifest()) << remove;
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    EXPECT_EQ(ReadBytes(game + "\\UnInstall\\Uninstall.exe"), ReadBytes(program)) << remove;
    // Once it is let go, a second run removes the rest.
    Install(FullManifest());
    EXPECT_TRUE(RunUninstall(CountOffer)) << remove;
    EXPECT_FALSE(PathExists(dir / "Vantrel")) << remove;
  }
}
