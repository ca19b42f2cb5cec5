// The Start-menu page: where the program group goes and whether the desktop gets icons. The choices are
// stored whichever way the page ends, so they are shown again when the page returns.
#include "base/ids.h"
#include "base/setup_kind.h"
#include "engine/install_state.h"
#include "engine/shortcuts.h"
#include "wizard/page_dialog.h"
#include "wizard/pages.h"

namespace {
void OpenStartMenu(HWND page) {
  CheckRadioButton(page, IDC_MAKER_GROUP, IDC_PRODUCT_GROUP, gMakerGroupChoice ? IDC_MAKER_GROUP : IDC_PRODUCT_GROUP);
  if (gDesktopIcons) CheckDlgButton(page, IDC_DESKTOP_ICONS, BST_CHECKED);
}

int StoreStartMenuChoices(HWND page, int id) {
  gMakerGroupChoice = IsChecked(page, IDC_MAKER_GROUP) ? 1 : 0;
  // The product group is the maker group's folder after its first backslash.
  const char* group = kMakerGroupFolder;
  if (!gMakerGroupChoice) {
    while (*group && *group != '\\') ++group;
    if (*group) ++group;
  }
  CopyText(gGroupFolder, sizeof gGroupFolder, group);
  gDesktopIcons = IsChecked(page, IDC_DESKTOP_ICONS) ? 1 : 0;
  return id;
}
}  // namespace

int ShowStartMenuPage() {
  static const PageBehaviour kStartMenuPage = {IDD_START_MENU, OpenStartMenu, StoreStartMenuChoices, nullptr};
  return RunPage(kStartMenuPage);
}

StartMenuResult RunStartMenuStep() {
  if (kSetupKind != FullSetup) return StartMenuResult::Done;
  DeleteAllShortcuts();
  SetPageDescription(true, true, false, BackLabel, NextLabel, SkipLabel, StartMenuTitle, StartMenuBody, IDC_NEXT,
                     IDB_PAGE_PICTURE);
  int result = ShowStartMenuPage();
  if (result == IDC_BACK) return StartMenuResult::Back;
  if (result == IDC_NEXT) CreateAllShortcuts();
  return StartMenuResult::Done;
}
