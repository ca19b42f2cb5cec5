// The page description, the control text table, the common set-up and button rules of every page, and
// the message page.
#include "wizard/pages.h"

#include "base/ids.h"
#include "platform/background_window.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/text.h"
#include "wizard/page_dialog.h"

namespace {
// The settings SetUpPage applies to each page it sets up; they persist between pages, so a field
// that SetPageDescription does not overwrite carries over from the previous page.
struct PageDescription {
  bool backEnabled;
  bool nextEnabled;
  bool cancelEnabled;
  const char* backLabel;
  const char* nextLabel;
  const char* cancelLabel;
  const char* title;
  const char* body;
  int defaultButton;
  int picture;
};

// The state until the first SetPageDescription: Back disabled, Next and Cancel enabled, Next the
// default button and the template's own picture.
PageDescription gDescription = {false, true, true, Text(BackLabel), Text(NextLabel), Text(CancelLabel),
                                Text(ProductName), Text(InstallQuestion), IDC_NEXT, IDB_PAGE_PICTURE};

// One row per control whose template text is replaced, when its template opens, by a row of the
// UiText table; a template may have several rows.
struct ControlText {
  int templateId;
  int control;
  UiText text;
};

// Templates without a row here keep the texts their templates carry.
const ControlText kControlTexts[] = {
    {IDD_LICENCE, IDC_DECLINE, DeclineLabel},
    {IDD_LICENCE, IDC_ACCEPT, AcceptLabel},
    {IDD_LOCATION, IDC_FOLDER_LABEL, LocationTitle},
    {IDD_START_MENU, IDC_GROUP_LABEL, IconsLabel},
    {IDD_START_MENU, IDC_MAKER_GROUP, MakerGroupLabel},
    {IDD_START_MENU, IDC_PRODUCT_GROUP, ProductGroupLabel},
    {IDD_START_MENU, IDC_DESKTOP_ICONS, DesktopIconsLabel},
    {IDD_ORPHANED, IDC_REMOVE_FILES, RemoveAllFilesLabel},
};

HBITMAP gLoadedPicture;  // a picture other than the template's, deleted when its page ends

// kKeepText leaves the field as it was; passing kKeepText as the title, for example, keeps the
// previous page's title.
void StoreText(const char** field, UiText row) {
  if (row != kKeepText) *field = Text(row);
}

// True when the page may end with Cancel: at once unless the label still reads "Cancel", which asks first.
bool CancelAccepted(HWND page) {
  char label[64];
  GetDlgItemTextA(page, IDC_CANCEL, label, sizeof label);
  const char* cancel = Text(CancelLabel);
  const char* a = label;
  while (*a && *a == *cancel) ++a, ++cancel;
  // A mismatch means the button was relabelled with another text, such as SkipLabel on the
  // start-menu page (when that text differs), so the page ends without asking.
  if (*a != *cancel) return true;
  // MB_DEFBUTTON2 makes No the default, so pressing Enter in the question keeps the page open.
  return ShowMessageBox(page, Text(ConfirmCancel), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// The handle is cleared so that a later page using the template's picture does not delete the same
// bitmap a second time.
void EndPage(HWND page, int result) {
  if (gLoadedPicture) DeleteObject(gLoadedPicture);
  gLoadedPicture = nullptr;
  EndDialog(page, result);
}

// Uses the primary screen's size; a 500-pixel-wide page on a 1024-pixel screen gets x = 262.
void CentreOnScreen(HWND page) {
  RECT r;
  GetWindowRect(page, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  SetWindowPos(page, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The behaviour pointer lives in DWLP_USER from WM_INITDIALOG on; messages before that read 0,
// hence the null test under WM_COMMAND.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  const PageBehaviour* behaviour = reinterpret_cast<const PageBehaviour*>(GetWindowLongPtrA(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      behaviour = reinterpret_cast<const PageBehaviour*>(lParam);
      SetWindowLongPtrA(page, DWLP_USER, lParam);
      CentreOnScreen(page);
      // The order matters: table texts first, then the description, then the page's own open,
      // which sees the final texts and may override them.
      if (behaviour->templateId != IDD_MESSAGE) ApplyControlTexts(behaviour->templateId, page);
      SetUpPage(page);
      if (behaviour->open) behaviour->open(page);
      // The message page has put the focus on its default button itself; the others leave it to the
      // dialog manager.
      return behaviour->templateId != IDD_MESSAGE;
    }
    case WM_COMMAND: {
      // Notifications other than clicks are swallowed; TRUE marks them handled.
      if (!behaviour || HIWORD(wParam) != BN_CLICKED) return TRUE;
      const int id = LOWORD(wParam);
      if (id == IDC_BACK || id == IDC_NEXT || id == IDC_CANCEL) {
        // Cancel is confirmed before the page's button handler runs, so the handler only ever sees
        // an accepted Cancel.
        if (id == IDC_CANCEL && !CancelAccepted(page)) return TRUE;
        const int result = behaviour->button ? behaviour->button(page, id) : id;
        // A handler result of 0 keeps the page open, as when it refuses to move on.
        if (result) EndPage(page, result);
      } else if (id != IDCANCEL && id != IDOK && behaviour->clicked) {
        behaviour->clicked(page, id);  // Escape and Enter without a button, and the close box, do nothing
      }
      return TRUE;
    }
  }
  // FALSE leaves every other message to the dialog manager's default handling.
  return FALSE;
}
}  // namespace

void SetPageDescription(bool backEnabled, bool nextEnabled, bool cancelEnabled, UiText backLabel,
                        UiText nextLabel, UiText cancelLabel, UiText title, UiText body, int defaultButton,
                        int picture) {
  gDescription.backEnabled = backEnabled;
  gDescription.nextEnabled = nextEnabled;
  gDescription.cancelEnabled = cancelEnabled;
  StoreText(&gDescription.backLabel, backLabel);
  StoreText(&gDescription.nextLabel, nextLabel);
  StoreText(&gDescription.cancelLabel, cancelLabel);
  StoreText(&gDescription.title, title);
  StoreText(&gDescription.body, body);
  if (defaultButton) gDescription.defaultButton = defaultButton;
  // Unlike the texts and the default button, the picture never carries over: each page that wants
  // another picture must pass it every time.
  gDescription.picture = picture ? picture : IDB_PAGE_PICTURE;
}

// Only the pointer is stored, so the text must stay valid until the page that shows it has run; a
// later SetPageDescription with a body text replaces it.
void SetPageBodyText(const char* body) { gDescription.body = body; }

// Every row for the template is applied, in table order.
void ApplyControlTexts(int templateId, HWND page) {
  for (const ControlText& row : kControlTexts)
    if (row.templateId == templateId) SetDlgItemTextA(page, row.control, Text(row.text));
}

void SetUpPage(HWND page) {
  const PageDescription& d = gDescription;
  SetWindowTextA(page, gCaption);
  // BM_SETSTYLE only changes how the buttons look; DM_SETDEFID below makes Enter send that id, so
  // the look and the behaviour agree.
  const int buttons[] = {IDC_BACK, IDC_NEXT, IDC_CANCEL};
  for (int id : buttons)
    SendDlgItemMessageA(page, id, BM_SETSTYLE, id == d.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SendMessageA(page, DM_SETDEFID, WPARAM(d.defaultButton), 0);
  EnableWindow(GetDlgItem(page, IDC_BACK), d.backEnabled);
  EnableWindow(GetDlgItem(page, IDC_NEXT), d.nextEnabled);
  EnableWindow(GetDlgItem(page, IDC_CANCEL), d.cancelEnabled);
  // Any default other than Next or Back puts the focus on Cancel.
  const int focus = d.defaultButton == IDC_NEXT ? IDC_NEXT : d.defaultButton == IDC_BACK ? IDC_BACK : IDC_CANCEL;
  SetFocus(GetDlgItem(page, focus));
  SetDlgItemTextA(page, IDC_BACK, d.backLabel);
  SetDlgItemTextA(page, IDC_NEXT, d.nextLabel);
  SetDlgItemTextA(page, IDC_CANCEL, d.cancelLabel);
  // Each font is set before its text, so the text is laid out in that font.
  SendDlgItemMessageA(page, IDC_TITLE, WM_SETFONT, WPARAM(gTitleFont), TRUE);
  SetDlgItemTextA(page, IDC_TITLE, d.title);
  SendDlgItemMessageA(page, IDC_BODY, WM_SETFONT, WPARAM(gBodyFont), TRUE);
  SetDlgItemTextA(page, IDC_BODY, d.body);
  // Only a picture other than the template's is loaded; gLoadedPicture owns it until EndPage.
  if (d.picture != IDB_PAGE_PICTURE) {
    gLoadedPicture = LoadBitmapA(gInstance, MAKEINTRESOURCEA(d.picture));
    SendDlgItemMessageA(page, IDC_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(gLoadedPicture));
  }
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The behaviour is passed by address, which stays valid because the dialog is modal.
int RunPage(const PageBehaviour& behaviour) {
  const INT_PTR result = DialogBoxParamA(gInstance, MAKEINTRESOURCEA(behaviour.templateId), gBackgroundWindow,
                                         PageProc, LPARAM(&behaviour));
  // Any other result, including -1 when the dialog cannot be created or an unexpected handler
  // result, counts as Cancel.
  return result == IDC_NEXT || result == IDC_BACK ? int(result) : IDC_CANCEL;
}

// With no callbacks, the message page ends with the id of the clicked button once the Cancel rule
// has passed.
int ShowMessagePage() {
  static const PageBehaviour kMessagePage = {IDD_MESSAGE, nullptr, nullptr, nullptr};
  return RunPage(kMessagePage);
}
