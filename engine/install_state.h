// Process-wide values that live for the whole run: where the game goes and the Start-menu choices.
#pragma once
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

// A folder that can hold the game: an absolute drive ("D:\...") or network ("\\server\share\...")
// path below a drive's or share's root that ends with its backslash, has no empty, "." or ".." part, and leaves room below it for a name
// of longestName characters. Anything else would put the game's names, or the removal of them, where the
// record does not say.
bool IsUsableInstallFolder(const char* folder, size_t longestName);
