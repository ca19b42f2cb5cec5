// The licence page: the agreement from the resources, declined until the user accepts it.
#include "base/ids.h"
#include "base/setup_kind.h"
#include "platform/file_access.h"
#include "platform/memory_blocks.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/resources.h"
#include "wizard/page_dialog.h"
#include "wizard/pages.h"

#include <cstring>

namespace {
// Shows the licence text without its final line break.
void ShowLicenceText(HWND page) {
  uint32_t size = 0;
  const void* text = FindBinaryResource(IDR_LICENCE, &size);
  if (!text || size < 2) return;
  char* shown = static_cast<char*>(AllocateBlock(int32_t(size - 1), false));
  if (!shown) return;
  std::memcpy(shown, text, size - 2);
  SetDlgItemTextA(page, IDC_LICENCE_TEXT, shown);
  FreeBlock(shown);
  // The dialog manager gives the text the focus with everything selected and the caret at the end;
  // afterwards the agreement is shown from its first line, unselected.
  HWND edit = GetDlgItem(page, IDC_LICENCE_TEXT);
  PostMessageA(edit, EM_SETSEL, 0, 0);
  PostMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void OpenLicence(HWND page) {
  ShowLicenceText(page);
  CheckRadioButton(page, IDC_ACCEPT, IDC_DECLINE, IDC_DECLINE);
  EnableWindow(GetDlgItem(page, IDC_NEXT), FALSE);
}

int LicenceButton(HWND page, int id) {
  if (id != IDC_NEXT || IsChecked(page, IDC_ACCEPT)) return id;
  ShowMessageBox(page, Text(LicenceRefused), MB_ICONERROR);
  return IDC_CANCEL;
}

void LicenceClicked(HWND page, int id) {
  if (id == IDC_ACCEPT || id == IDC_DECLINE) EnableWindow(GetDlgItem(page, IDC_NEXT), IsChecked(page, IDC_ACCEPT));
}
}  // namespace

int ShowLicencePage() {
  static const PageBehaviour kLicencePage = {IDD_LICENCE, OpenLicence, LicenceButton, LicenceClicked};
  if (kSetupKind != FullSetup) return IDC_NEXT;
  return RunPage(kLicencePage);
}
