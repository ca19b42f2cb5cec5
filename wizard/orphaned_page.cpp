// The orphaned-files page of the uninstaller: asks whether to remove what the user left in the
// installation folder. The uninstall run removes it when the box was ticked.
#include "base/ids.h"
#include "wizard/page_dialog.h"
#include "wizard/pages.h"

namespace {
bool gRemoveOrphans;  // the box's state when the page ended with Next

void OpenOrphaned(HWND page) { CheckDlgButton(page, IDC_REMOVE_FILES, BST_CHECKED); }

int NoteChoice(HWND page, int id) {
  gRemoveOrphans = id == IDC_NEXT && IsChecked(page, IDC_REMOVE_FILES);
  return id;
}
}  // namespace

int ShowOrphanedPage() {
  static const PageBehaviour kOrphanedPage = {IDD_ORPHANED, OpenOrphaned, NoteChoice, nullptr};
  gRemoveOrphans = false;
  return RunPage(kOrphanedPage);
}

bool OfferOrphanedFiles() {
  SetPageDescription(false, true, false, BackLabel, NextLabel, CancelLabel, OrphanedTitle, OrphanedBody, IDC_NEXT,
                     IDB_PAGE_PICTURE);
  ShowOrphanedPage();
  return gRemoveOrphans;
}
