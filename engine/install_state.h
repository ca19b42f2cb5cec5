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

constexpr const char kMakerGroupFolder[] = "Vantrel\\Zarlo";
