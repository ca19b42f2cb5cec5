// Which folders' paths can hold the game: absolute drive and network paths below a root, with room for
// the longest name; never relative, device, dotted or over-long ones. The rule each breaks is the one the
// refusal of a folder named on the command line gives.
#include <gtest/gtest.h>

#include <string>

#include "engine/install_state.h"

TEST(InstallFolder, OnlyAbsoluteFoldersWithRoomForTheGame) {
  struct Case {
    std::string folder;
    FolderRule rule;
  };
  constexpr FolderRule kKept = FolderRule::Kept, kNotBelowARoot = FolderRule::NotBelowARoot,
                       kNoRoom = FolderRule::NoRoom;
  const std::string long256 = "C:\\" + std::string(256, 'x') + "\\";  // 260 with the backslashes
  const Case cases[] = {
      {"C:\\Program Files (x86)\\Vantrel\\Zarlo\\", kKept},
      {"d:\\Games\\", kKept},
      {"C:/Games/Zarlo/", kKept},
      {"\\\\server\\share\\Games\\", kKept},
      {"E:\\My Games\\Zarlo v1.0\\", kKept},
      {"", kNotBelowARoot},
      {"C:\\Games", kNotBelowARoot},             // without its backslash
      {"Games\\Zarlo\\", kNotBelowARoot},        // relative
      {"\\Games\\Zarlo\\", kNotBelowARoot},      // the current drive's root
      {"C:Games\\Zarlo\\", kNotBelowARoot},      // the drive's current folder
      {"C:\\", kNotBelowARoot},                  // a drive's root
      {"1:\\Games\\", kNotBelowARoot},
      {"\\\\server\\share\\", kNotBelowARoot},   // a share's root
      {"\\\\server\\", kNotBelowARoot},
      {"\\\\.\\C:\\Zarlo\\", kNotBelowARoot},    // the device namespace
      {"\\\\?\\C:\\Zarlo\\", kNotBelowARoot},
      {"C:\\Games\\..\\Zarlo\\", kNotBelowARoot},
      {"C:\\Games\\.\\Zarlo\\", kNotBelowARoot},
      {"C:\\Games\\\\Zarlo\\", kNotBelowARoot},  // an empty part
      // A part ending in a dot or a blank: a path by name drops them, and would reach another folder
      // than the one made.
      {"C:\\Games\\...\\", kNotBelowARoot},
      {"C:\\Games.\\Zarlo\\", kNotBelowARoot},
      {"C:\\Games \\Zarlo\\", kNotBelowARoot},
      {"C:\\" + std::string(235, 'x') + "\\", kKept},  // 239 + 20 = 259
      {"C:\\" + std::string(236, 'x') + "\\", kNoRoom},
      {long256, kNoRoom},
      {std::string(250, 'x') + "\\", kNotBelowARoot},  // relative and too long: the first rule is said
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(FolderPathRule(c.folder.c_str(), 20)), int(c.rule)) << "[" << c.folder << "]";
}

TEST(InstallFolder, LeavesRoomForTheLongestName) {
  std::string folder = "C:\\" + std::string(200, 'g') + "\\";  // 204 characters
  EXPECT_EQ(FolderPathRule(folder.c_str(), 55), FolderRule::Kept);    // 259 with the name
  EXPECT_EQ(FolderPathRule(folder.c_str(), 56), FolderRule::NoRoom);  // no room for the terminator
}
