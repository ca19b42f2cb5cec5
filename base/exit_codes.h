// The exit codes of an unattended run (/S), from the family that deployment tools already know (Windows
// Installer's). A run with windows always ends with 0: the user saw what happened.
#pragma once

enum ExitCode {
  kExitDone = 0,
  kExitFailed = 1603,          // any failure; the log says which
  kExitNotInstalled = 1605,    // the uninstaller or the add-on without an installation of the game
  kExitAnotherRun = 1618,      // another setup program of the game is running: try again once it has ended
  kExitSystemRefused = 1633,   // this Windows, or its DirectX, cannot run the game
  kExitBadCommandLine = 1639,  // a word that is no switch of these programs
};
