// Process-wide values that live for the whole run: where the game goes and the Start-menu choices.
#pragma once
#include <cstdint>

#include "platform/text.h"

// Installation folder: an absolute path that ends with a backslash whenever it is not empty.
extern char gInstallFolder[kPathSize];
// Start-menu group below the programs folder: "Vantrel\Zarlo" (maker group) or "Zarlo".
extern char gGroupFolder[kPathSize];
extern int gMakerGroupChoice;   // 1: maker group (default), 0: product group
extern int gDesktopIcons;       // 1: the game also gets a desktop icon (default)
extern int gRepairFlag;         // 1 after "Repair" with a recorded folder
// A first installation: no installation was recorded when the run began (a refused record counts as none).
// Its copy that fails takes away what the run made (engine/install_undo.h).
extern bool gFirstInstallation;
// Folders this run made for the installation folder: it and those above it that were missing (0: none).
extern int gInstallFolderMade;

constexpr const char kMakerGroupFolder[] = "Vantrel\\Zarlo";

// The installation folder that the command line names (/D=PATH, the setup program only), as written;
// empty without the switch. It becomes the installation folder once it passes the rules below.
extern char gChosenFolder[kPathSize];

// The rules of a folder that can hold the game, one each: whether a recorded folder counts as an
// installation and whether a folder named on the command line is taken, both by InstallFolderRule
// (engine/registry_records.h). Anything else would put the game's names, or the removal of them, where
// the record does not say, or among the system's and the users' own files.
enum class FolderRule : uint8_t {
  Kept,           // none is broken
  NotBelowARoot,  // not a full path to a folder below a drive's or a share's root
  NoRoom,         // no room below it for the longest name
  Reserved,       // one of the system's or the users' own folders, or one that would be made there
};

// The rules a folder's path itself shows: an absolute drive ("D:\...") or network ("\\server\share\...")
// path below a drive's or share's root that ends with its backslash, has no empty, "." or ".." part and
// no part that ends in a dot or a blank (which Windows drops from a path by name, so the folder reached
// would not be the one made), and leaves room below it for a name of longestName characters.
FolderRule FolderPathRule(const char* folder, size_t longestName);
