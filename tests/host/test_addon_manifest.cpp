// The add-on's own manifest: the add-on setup names what it installed beside the game's manifest, and
// the uninstaller removes the add-on's files with the game's; a file the user added stays unless the
// orphaned-files page takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/package_reader.h"
#include "engine/addon_manifest.h"
#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "temp_folder.h"
#include "tree_state.h"

namespace {
using Names = std::vector<std::string>;

class AddOnManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host().driveC = drive.path();
    // The game as its package installed it, with its manifest where the uninstaller reads it (these
    // folders differ in letter case only on the host; Windows finds one folder for both).
    std::system(("mkdir -p '" + drive / "Games/Zarlo/uninstall" + "'").c_str());
    WriteAll(drive / "Games/Zarlo/Zarlo.exe", "game");
    WriteAll(drive / "Games/Zarlo/uninstall/manifest.txt", "Zarlo.exe\r\nUnInstall\\Uninstall.exe\r\nuninstall\\manifest.txt\r\n");
    CopyText(gInstallFolder, kPathSize, "C:\\Games\\Zarlo\\");
  }
  void TearDown() override { gInstallFolder[0] = 0; }

  // Installs the add-on package as the add-on setup does: every entry, then its manifest.
  bool InstallAddOn(const Names& names) {
    std::vector<FixtureEntry> entries;
    for (const std::string& name : names) entries.push_back(MakeEntry(name, TextBytes("add-on: " + name)));
    std::vector<uint8_t> archive = BuildArchive(entries);
    bool done = OpenPackage(archive.data(), uint32_t(archive.size())) && RewindDirectory();
    for (size_t i = 0; done && i < names.size(); ++i) done = NextRecord() && ExtractEntry(nullptr, gInstallFolder, nullptr, 0);
    done = done && WriteAddOnManifest(gInstallFolder);
    ClosePackage();
    return done;
  }

  TempFolder drive;
};
}  // namespace

TEST_F(AddOnManifest, NamesWhatTheAddOnInstalledAndLeavesTheGamesManifest) {
  ASSERT_TRUE(InstallAddOn({"data root\\addons\\winter\\ice.tex", "data root\\addons\\winter\\read me.txt"}));
  EXPECT_EQ(ReadAll(drive / "Games/Zarlo/UnInstall/AddOn Manifest.txt"),
            "data root\\addons\\winter\\ice.tex\r\ndata root\\addons\\winter\\read me.txt\r\n"
            "UnInstall\\AddOn Manifest.txt\r\n");
  EXPECT_EQ(ReadAll(drive / "Games/Zarlo/uninstall/manifest.txt"), "Zarlo.exe\r\nUnInstall\\Uninstall.exe\r\nuninstall\\manifest.txt\r\n");
  EXPECT_TRUE(Host().messages.empty());
}

// The game and its add-on go together; what the user added stays (with the folders that hold it) when
// the orphaned-files page is declined, and is all that stays.
TEST_F(AddOnManifest, TheUninstallerRemovesTheAddOnsFilesWithTheGames) {
  ASSERT_TRUE(InstallAddOn({"data root\\addons\\winter\\ice.tex", "data root\\addons\\winter\\read me.txt"}));
  EXPECT_TRUE(RunUninstall());
  EXPECT_FALSE(PathExists(drive / "Games")) << "the game's folder and its emptied parent go";
  ResetHostRecord();
  Host().driveC = drive.path();
  SetUp();
  ASSERT_TRUE(InstallAddOn({"data root\\addons\\winter\\ice.tex"}));
  WriteAll(drive / "Games/Zarlo/data root/addons/winter/my map.map", "the user's");
  EXPECT_TRUE(RunUninstall([]() { return false; }));
  EXPECT_EQ(TreeState(drive / "Games/Zarlo"), (Names{"folder /data root", "folder /data root/addons",
                                                     "folder /data root/addons/winter",
                                                     "file /data root/addons/winter/my map.map = the user's"}));
}

// When a file stays, the add-on's manifest goes back with the game's and the uninstaller, so that the
// next uninstallation removes the add-on's files too.
TEST_F(AddOnManifest, GoesBackWhenFilesStay) {
  ASSERT_TRUE(InstallAddOn({"data root\\addons\\winter\\ice.tex", "data root\\addons\\winter\\read me.txt"}));
  Host().busyDeletes = 10;  // the add-on's first file is in use for longer than the run waits
  EXPECT_FALSE(RunUninstall());
  EXPECT_EQ(ReadAll(drive / "Games/Zarlo/UnInstall/AddOn Manifest.txt"),
            "data root\\addons\\winter\\ice.tex\r\ndata root\\addons\\winter\\read me.txt\r\n"
            "UnInstall\\AddOn Manifest.txt\r\n");
  EXPECT_TRUE(PathExists(drive / "Games/Zarlo/data root/addons/winter/ice.tex"));
  // The game's manifest went back under the package's letter case; the host's reader looks in lower case.
  std::system(("mkdir -p '" + drive / "Games/Zarlo/uninstall" + "' && mv '" + drive / "Games/Zarlo/UnInstall/Manifest.txt" +
               "' '" + drive / "Games/Zarlo/uninstall/manifest.txt" + "'").c_str());
  ResetHostRecord();
  Host().driveC = drive.path();
  EXPECT_TRUE(RunUninstall());
  EXPECT_FALSE(PathExists(drive / "Games"));
}
