// An unattended uninstallation runs in the uninstaller's copy in the temporary folder while the uninstaller
// that the deployment tool started waits for it, to end with the copy's exit code. The installed
// uninstaller cannot be removed while it runs (the system keeps a running program's file), so the copy,
// its work done and successful, signals the waiting uninstaller to end with success, waits for it to
// end, and only then removes its program and the folders that leaves empty. A copy that does not succeed
// simply ends, and the uninstaller ends with its exit code; its program stays, to be run again.
#pragma once
#include <windows.h>

// The uninstaller: makes the signal before the copy starts; null when it cannot be made as its own (the
// uninstaller then waits for the copy to end, and the copy leaves the installed uninstaller).
HANDLE MakeCopySucceededSignal();
// The uninstaller: waits for the copy to end or to signal success; the copy's exit code, or 0 on its signal.
DWORD WaitForCopy(HANDLE copy, HANDLE succeeded);
// The copy: true when the uninstaller that started it waits for its signal.
bool UninstallerWaits();
// The copy: signals success and waits (a minute at most) for the uninstaller to end; true when it has ended.
bool ReleaseWaitingUninstaller();
