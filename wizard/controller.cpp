// The wizard controller: the page sequence of each setup kind, run inside the start message.
#include "wizard/controller.h"

#include "base/ids.h"
#include "engine/install_run.h"
#include "engine/install_state.h"
#include "engine/registry_records.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_run.h"
#include "platform/background_window.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "wizard/pages.h"
#include "wizard/status_window.h"

namespace {
// Destroys the background window, which ends the message loop: end(1).
int EndRun() {
  DestroyWindow(gBackgroundWindow);
  return 1;
}

int ShowFinishPage(bool backEnabled, UiText body) {
  SetPageDescription(backEnabled, true, false, BackLabel, FinishLabel, SkipLabel, ProductName, body, IDC_CANCEL,
                     IDB_PAGE_PICTURE);
  return ShowMessagePage();
}

int Cancelled() {
  LogText("Cancelled");
  return 0;
}
}  // namespace

// Back moves to an earlier step, so one run can pass through Install, StartMenu and Registry more
// than once. Every pass from Location to Install runs the copy again.
int RunFullSetup() {
  enum class Step { Licence, Location, Install, StartMenu, Registry, Finish } step = Step::Licence;
  // Tells a failed later pass that records and shortcuts from an earlier pass must be removed.
  bool recorded = false;  // this run wrote the records (and made the shortcuts) before
  for (;;) {
    switch (step) {
      case Step::Licence:
        SetPageDescription(false, true, true, BackLabel, NextLabel, CancelLabel, LicenceTitle, kKeepText, 0,
                           IDB_PAGE_PICTURE);
        if (ShowLicencePage() != IDC_NEXT) return Cancelled();
        step = Step::Location;
        break;
      case Step::Location: {
        SetPageDescription(true, true, true, BackLabel, NextLabel, CancelLabel, LocationTitle, LocationBody, 0,
                           IDB_PAGE_PICTURE);
        const int result = ShowLocationPage();
        if (result == IDC_CANCEL) return Cancelled();
        step = result == IDC_BACK ? Step::Licence : Step::Install;
        break;
      }
      case Step::Install: {
        RepaintBackground();
        ShowHourglassCursor();
        const bool installed = RunInstall();
        ShowArrowCursor();
        if (!installed) {
          // The failing step has shown its message. A first installation leaves nothing, so what an earlier
          // pass of this run recorded goes as well.
          if (gFirstInstallation && recorded) RemoveShortcutsAndRecords();
          LogText("The installation failed");
          return 0;
        }
        step = Step::StartMenu;
        break;
      }
      case Step::StartMenu:
        // Back from the start menu step goes to Location, so another folder can be chosen and the
        // copy runs again.
        step = RunStartMenuStep() == StartMenuResult::Back ? Step::Location : Step::Registry;
        break;
      case Step::Registry:
        // The records are written again on each pass, after the start menu step.
        WriteInstallRecords();
        recorded = true;
        step = Step::Finish;
        break;
      case Step::Finish:
        // Any answer but Back finishes the run.
        if (ShowFinishPage(true, InstallDone) != IDC_BACK) {
          LogText("The installation has completed");
          return EndRun();
        }
        step = Step::StartMenu;
        break;
    }
  }
}

// Shortcuts and records are removed only after RunUninstall succeeds. On failure it returns 0 and
// leaves the background window to the caller.
int RunUninstaller() {
  RepaintBackground();
  ShowHourglassCursor();
  if (!RunUninstall(OfferOrphanedFiles)) {
    ShowArrowCursor();
    return 0;
  }
  RemoveShortcutsAndRecords();
  ShowArrowCursor();
  LogText("Zarlo has been uninstalled");
  ShowFinishPage(false, UninstallDone);
  return EndRun();
}

// The copy runs at once, with no pages before it. The records are written only after a successful
// copy, and the finish page offers no Back.
int RunAddOnSetup() {
  if (!RunInstall()) {
    ShowArrowCursor();
    LogText("The installation failed");
    return 0;
  }
  WriteInstallRecords();
  ShowArrowCursor();
  LogText("The installation has completed");
  ShowFinishPage(false, InstallDone);
  return EndRun();
}

// Deletes the shortcuts first, then the registry records, and logs one line.
void RemoveShortcutsAndRecords() {
  DeleteAllShortcuts();
  DeleteInstallRecords();
  LogText("Removed the shortcuts and the records");
}
