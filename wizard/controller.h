// The wizard controller: runs the page sequence of the setup kind inside the start message.
#pragma once

// Each returns 1 when it destroyed the background window itself, 0 when the caller must destroy it.
int RunWizard();  // the run of the program's setup kind: defined with the kind (see base/setup_kind.h)
int RunFullSetup();
int RunUninstaller();
int RunAddOnSetup();

// The same runs without any window (/S): the choices the pages would offer first, every message in the
// log. Each returns the exit code (base/exit_codes.h).
int RunUnattended();  // the run of the program's setup kind: defined with the kind
int RunUnattendedFullSetup();
int RunUnattendedUninstaller();
int RunUnattendedAddOnSetup();

// The uninstaller's last step, and a failed first installation's after an earlier pass of its run
// recorded it: every shortcut of the game and its registry records go.
void RemoveShortcutsAndRecords();
