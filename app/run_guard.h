// One run at a time, machine-wide: Setup, the add-on setup and the uninstaller's copy take one named
// guard before they read the installation's record, so that two runs never interleave their work on the
// game's folder and records (a deployment's push while a user has Setup open, two management tools, a
// repair while an uninstallation runs). The guard lives in the global namespace, seen across sessions and
// accounts (a run as SYSTEM and a user's run see each other), and only SYSTEM and the Administrators may
// open it; standard users cannot make global objects, so none can take it first. It is a mutex: the
// system lets go of it when its run ends, however it ends, so a run that was killed blocks nobody.
#pragma once
#include <windows.h>

// Takes the guard for this run; its handle (kept until the run ends, when the system lets go of it), or
// null when another run holds it.
HANDLE TakeRunGuard();
// True when no other run holds the guard: taken and let go of again at once (the uninstaller, which
// leaves the guard to its copy).
bool RunGuardIsFree();
