// Which recorded folders can hold the game: absolute drive and network paths below a root, with room
// for the longest name; never relative, device, dotted or over-long ones.
#include <gtest/gtest.h>

#include <string>

#include "engine/install_state.h"

TEST(InstallFolder, OnlyAbsoluteFoldersWithRoomForTheGame) {
  struct Case {
    std::string folder;
    bool usable;
  };
  const std::string long256 = "C:\\" + std::string(256, 'x') + "\\";  // 260 with the backslashes
  const Case cases[] = {
      {"C:\\Program Files (x86)\\Vantrel\\Zarlo\\", true},
      {"d:\\Games\\", true},
      {"C:/Games/Zarlo/", true},
      {"\\\\server\\share\\Games\\", true},
      {"", false},
      {"C:\\Games", false},             // without its backslash
      {"Games\\Zarlo\\", false},        // relative
      {"\\Games\\Zarlo\\", false},      // the current drive's root
      {"C:Games\\Zarlo\\", false},      // the drive's current folder
      {"C:\\", false},                  // a drive's root
      {"1:\\Games\\", false},
      {"\\\\server\\share\\", false},   // a share's root
      {"\\\\server\\", false},
      {"\\\\.\\C:\\Zarlo\\", false},    // the device namespace
      {"\\\\?\\C:\\Zarlo\\", false},
      {"C:\\Games\\..\\Zarlo\\", false},
      {"C:\\Games\\.\\Zarlo\\", false},
      {"C:\\Games\\\\Zarlo\\", false},  // an empty part
      {"C:\\Games\\...\\", true},       // three dots is a name
      {"C:\\" + std::string(235, 'x') + "\\", true},  // 239 + 20 = 259
      {"C:\\" + std::string(236, 'x') + "\\", false},
      {long256, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUsableInstallFolder(c.folder.c_str(), 20), c.usable) << "[" << c.folder << "]";
}

TEST(InstallFolder, LeavesRoomForTheLongestName) {
  std::string folder = "C:\\" + std::string(200, 'g') + "\\";  // 204 characters
  EXPECT_TRUE(IsUsableInstallFolder(folder.c_str(), 55));        // 259 with the name
  EXPECT_FALSE(IsUsableInstallFolder(folder.c_str(), 56));       // no room for the terminator
}
