// The unattended runs (/S): the sequence of each setup kind without a window, a page or a message box.
// Each takes the choice a page offers first (the default folder or the recorded one, the maker's group
// and the desktop icons, keeping the files the user added), stops where the run with windows would stop
// at a page (DirectX too old, no free space, a damaged package, no installation to work on), and says
// everything in the log. Each returns the exit code.
#include "base/exit_codes.h"
#include "base/ui_text.h"
#include "engine/install_run.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_run.h"
#include "platform/run_log.h"
#include "platform/text.h"
#include "platform/waiting_uninstaller.h"
#include "sysinfo/directx.h"
#include "wizard/controller.h"
#include "wizard/pages.h"

namespace {
// The orphaned-files question, answered as an administrator's run must: what the user added stays (the
// uninstall run lists it in the log).
bool KeepOrphanedFiles() { return false; }

// The uninstaller and the add-on work on the recorded folder: without one there is nothing to work on.
bool RecordedInstallation() {
  if (ReadInstallLocation() && gInstallFolder[0]) return true;
  LogMessage(Text(NotInstalled));
  return false;
}

// An installation whose records could not be written is one that nothing can repair or uninstall.
int Installed() { return WriteInstallRecords() ? kExitDone : kExitFailed; }
}  // namespace

int RunUnattendedFullSetup() {
  const char* sentence = DescribeDirectXVersion();
  if (gDirectXPacked < kLeastDirectX) {
    char message[1024];
    ComposeDirectXRefusal(sentence, message, sizeof message);
    LogMessage(message);
    return kExitSystemRefused;
  }
  LogText(sentence);
  // As the opening question decides: a record that is refused counts as none; a record without a folder
  // is repaired into the default folder, or the one the command line names.
  gFirstInstallation = !ReadInstallLocation();
  gRepairFlag = gInstallFolder[0] ? 1 : 0;
  if (gChosenFolder[0]) {
    if (!TakeChosenFolder(nullptr)) return kExitBadCommandLine;
  } else if (!gRepairFlag) {
    DefaultInstallFolder(gInstallFolder, sizeof gInstallFolder);
  }
  DropFinalBackslash(gInstallFolder);  // as the location page shows it
  LogFormat(gFirstInstallation ? "Installing Zarlo into %s" : "Repairing Zarlo in %s", gInstallFolder);
  if (!SettleInstallFolder(nullptr) || !RunInstall()) return kExitFailed;
  DeleteAllShortcuts();
  CreateAllShortcuts();
  return Installed();
}

int RunUnattendedUninstaller() {
  if (!RecordedInstallation()) return kExitNotInstalled;
  LogFormat("Uninstalling Zarlo from %s", gInstallFolder);
  // The uninstaller that started this copy waits for it: its installed program goes once it has ended.
  const bool uninstallerWaits = UninstallerWaits();
  if (!RunUninstall(KeepOrphanedFiles, uninstallerWaits)) return kExitFailed;
  RemoveShortcutsAndRecords();
  if (uninstallerWaits) {
    if (!ReleaseWaitingUninstaller()) LogText("The uninstaller that started this copy did not end: its program stays");
    else if (RemoveInstalledUninstaller()) LogText("Removed the installed uninstaller, which has ended");
  }
  return kExitDone;
}

int RunUnattendedAddOnSetup() {
  if (!RecordedInstallation()) return kExitNotInstalled;
  LogFormat("Installing the add-on into %s", gInstallFolder);
  if (!RunInstall()) return kExitFailed;
  return Installed();
}
