// The installation's registry records: the uninstall entry, the recorded folder and the time of the
// last installation.
#pragma once
#include "engine/install_state.h"

// True when the game is recorded as installed; gInstallFolder then holds the folder with its trailing
// backslash (or is empty for an empty record).
bool ReadInstallLocation();
// Writes the records of the setup kind; false (said in the log) when one of them could not be written.
bool WriteInstallRecords();
void DeleteInstallRecords();
// The one check of a folder that is to hold the game, a recorded one and one named on the command line:
// the first rule it breaks (FolderPathRule, with room for the longest name this program puts or reaches
// below it; then the reserved folders, asked of the folder the run holds from here on, or of the deepest
// folder above it that is there when it is not there yet), or Kept. folder ends with its backslash.
FolderRule InstallFolderRule(const char* folder);
