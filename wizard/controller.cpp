// The wizard controller: the page sequence of each setup kind, run inside the start message.
#include "wizard/controller.h"

#include "engine/install_run.h"
#include "engine/registry_records.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_run.h"
#include "platform/background_window.h"
#include "platform/windows_state.h"
#include "resources/ids.h"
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

}  // namespace

int RunFullSetup() {
  enum class Step { Licence, Location, Install, StartMenu, Registry, Finish } step = Step::Licence;
  for (;;) {
    switch (step) {
      case Step::Licence:
        SetPageDescription(false, true, true, BackLabel, NextLabel, CancelLabel, LicenceTitle, kKeepText, 0,
                           IDB_PAGE_PICTURE);
        if (ShowLicencePage() != IDC_NEXT) return 0;
        step = Step::Location;
        break;
      case Step::Location: {
        SetPageDescription(true, true, true, BackLabel, NextLabel, CancelLabel, LocationTitle, LocationBody, 0,
                           IDB_PAGE_PICTURE);
        const int result = ShowLocationPage();
        if (result == IDC_CANCEL) return 0;
        step = result == IDC_BACK ? Step::Licence : Step::Install;
        break;
      }
      case Step::Install: {
        RepaintBackground();
        ShowHourglassCursor();
        const bool installed = RunInstall();
        ShowArrowCursor();
        if (!installed) return 0;  // the failing step has shown its message
        step = Step::StartMenu;
        break;
      }
      case Step::StartMenu:
        step = RunStartMenuStep() == StartMenuResult::Back ? Step::Location : Step::Registry;
        break;
      case Step::Registry:
        WriteInstallRecords();
        step = Step::Finish;
        break;
      case Step::Finish:
        if (ShowFinishPage(true, InstallDone) != IDC_BACK) return EndRun();
        step = Step::StartMenu;
        break;
    }
  }
}

int RunUninstaller() {
  RepaintBackground();
  ShowHourglassCursor();
  if (!RunUninstall()) {
    ShowArrowCursor();
    return 0;
  }
  DeleteAllShortcuts();
  DeleteInstallRecords();
  ShowArrowCursor();
  ShowFinishPage(false, UninstallDone);
  return EndRun();
}

int RunAddOnSetup() {
  if (!RunInstall()) {
    ShowArrowCursor();
    return 0;
  }
  WriteInstallRecords();
  ShowArrowCursor();
  ShowFinishPage(false, InstallDone);
  return EndRun();
}
