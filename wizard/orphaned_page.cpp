// The orphaned-files page of the uninstaller: offers to remove what the user left in the installation
// folder.
#include "base/ids.h"
#include "engine/install_state.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_run.h"
#include "wizard/page_dialog.h"
#include "wizard/pages.h"

namespace {
void OpenOrphaned(HWND page) { CheckDlgButton(page, IDC_REMOVE_FILES, BST_CHECKED); }

int RemoveOrphans(HWND page, int id) {
  if (id == IDC_NEXT && IsChecked(page, IDC_REMOVE_FILES)) {
    RemoveFolderTree(gInstallFolder);
    RemoveFolderChain(gInstallFolder, "");
  }
  return id;
}
}  // namespace

int ShowOrphanedPage() {
  static const PageBehaviour kOrphanedPage = {IDD_ORPHANED, OpenOrphaned, RemoveOrphans, nullptr};
  return RunPage(kOrphanedPage);
}

void OfferOrphanedFiles() {
  SetPageDescription(false, true, false, BackLabel, NextLabel, CancelLabel, OrphanedTitle, OrphanedBody, IDC_NEXT,
                     IDB_PAGE_PICTURE);
  ShowOrphanedPage();
}
