// The installation's registry records: the uninstall entry, the recorded folder and the time of the
// last installation.
#pragma once

// True when the game is recorded as installed; gInstallFolder then holds the folder with its trailing
// backslash (or is empty for an empty record).
bool ReadInstallLocation();
// Writes the records of the setup kind; false (said in the log) when one of them could not be written.
bool WriteInstallRecords();
void DeleteInstallRecords();
