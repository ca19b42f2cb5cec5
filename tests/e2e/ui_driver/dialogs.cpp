/*
 * Finds the dialog that another process is showing and prints it through the output functions.
 * FindActiveDialog tries the foreground window first, then every top-level window, using
 * VisitTopLevel. WaitForDialog polls it until a dialog other than a given one is idle.
 * DescribeDialog then prints the header lines and, through VisitControl, one line per direct child
 * control. All window texts share the buffer gText, and each one is printed before the next is
 * read.
 */
#include "tests/e2e/ui_driver/dialogs.h"

#include "base/ids.h"
#include "tests/e2e/ui_driver/output.h"

namespace {
// Every ReadWindowText into gText is bounded by this size, so a longer text is cut at 65535
// characters.
constexpr int kTextSize = 65536;  // the licence text is the longest control text
char gText[kTextSize];

// State of one VisitTopLevel pass: windows of ownProcess are passed over, and the first match sets
// found and kind.
struct Search {
  DWORD ownProcess;
  HWND found;
  DialogKind kind;
};

bool IsClass(HWND hwnd, const char* name) {
  char cls[64];
  ReadClassName(hwnd, cls, sizeof cls);
  return lstrcmpA(cls, name) == 0;
}

// Skips this driver's own windows and takes the first visible, enabled window of the standard
// dialog class; returning FALSE ends EnumWindows there. A page is told from a message box only by
// whether it has a child with ID IDC_NEXT.
BOOL CALLBACK VisitTopLevel(HWND hwnd, LPARAM param) {
  Search* search = (Search*)param;
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == search->ownProcess) return TRUE;
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd) || !IsClass(hwnd, "#32770")) return TRUE;
  search->found = hwnd;
  search->kind = GetDlgItem(hwnd, IDC_NEXT) ? PageDialog : MessageDialog;
  return FALSE;
}

// The CHECKED field of a button: '-' when its style type cannot hold a check, '?' when the owning
// thread does not answer within kTextTimeoutMs, else '1' only for BST_CHECKED, so an indeterminate
// three-state box prints '0'.
const char* ButtonCheck(HWND control, LONG style) {
  LONG type = style & BS_TYPEMASK;
  bool checkable = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
  if (!checkable) return "-";
  DWORD_PTR state = 0;
  if (!SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &state)) return "?";
  return state == BST_CHECKED ? "1" : "0";
}

// Prints one control line: ID, class, enabled, visible, checked, default, then the escaped text.
// EnumChildWindows also visits grandchildren, which is why the parent check below is needed.
BOOL CALLBACK VisitControl(HWND control, LPARAM param) {
  HWND dialog = (HWND)param;
  if (GetParent(control) != dialog) return TRUE;  // direct children only
  char cls[64];
  ReadClassName(control, cls, sizeof cls);
  LONG style = GetWindowLongA(control, GWL_STYLE);
  bool button = lstrcmpiA(cls, "Button") == 0;
  Put("control\t");
  PutNumber(GetDlgCtrlID(control));
  Put("\t");
  Put(cls);
  Put(IsWindowEnabled(control) ? "\t1" : "\t0");
  Put(IsWindowVisible(control) ? "\t1\t" : "\t0\t");
  Put(button ? ButtonCheck(control, style) : "-");
  // DEFAULT is 1 only for a button whose style type is exactly BS_DEFPUSHBUTTON.
  Put(button && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? "\t1\t" : "\t0\t");
  ReadWindowText(control, gText, kTextSize);
  PutEscaped(gText);
  Put("\n");
  return TRUE;
}

// One line per visible top-level window of any process, this driver's included, reading at most
// 511 characters of each title.
BOOL CALLBACK ListTopLevel(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd)) return TRUE;
  char cls[64];
  ReadClassName(hwnd, cls, sizeof cls);
  ReadWindowText(hwnd, gText, 512);
  Put("window\t");
  PutHex((ULONG_PTR)hwnd);
  Put("\t");
  Put(cls);
  Put(IsWindowEnabled(hwnd) ? "\t1\t" : "\t0\t");
  PutEscaped(gText);
  Put("\n");
  return TRUE;
}

struct ClassSearch {
  const char* name;
  HWND found;
};

// The class must match exactly, case included; unlike VisitTopLevel, this search does not skip the
// driver's own windows.
BOOL CALLBACK VisitForClass(HWND hwnd, LPARAM param) {
  ClassSearch* search = (ClassSearch*)param;
  if (!IsWindowVisible(hwnd) || !IsClass(hwnd, search->name)) return TRUE;
  search->found = hwnd;
  return FALSE;
}
}  // namespace

// Leaves an empty string when the class name cannot be read, so callers can compare or print it
// without checking.
void ReadClassName(HWND hwnd, char* text, int capacity) {
  text[0] = 0;
  if (!GetClassNameA(hwnd, text, capacity)) text[0] = 0;
}

void ReadWindowText(HWND hwnd, char* text, int capacity) {
  text[0] = 0;
  DWORD_PTR copied = 0;
  // WM_GETTEXT reaches the control's own text (an edit control keeps it outside the window title).
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, (WPARAM)capacity, (LPARAM)text, SMTO_ABORTIFHUNG,
                           kTextTimeoutMs, &copied)) {
    text[0] = 0;
    return;
  }
  // copied counts characters without the NUL; the clamp keeps the terminator inside the buffer,
  // e.g. capacity 512 and a reply of 600 put the NUL at text[511].
  if (copied >= (DWORD_PTR)capacity) copied = capacity - 1;
  text[copied] = 0;
}

HWND FindActiveDialog(DialogKind* kind) {
  Search search{GetCurrentProcessId(), nullptr, NoDialog};
  // The foreground dialog first: with two programs' dialogs on the screen (a second run's message over
  // the first run's page), the one the user faces; the order of the top-level windows need not say it.
  if (HWND foreground = GetForegroundWindow()) VisitTopLevel(foreground, (LPARAM)&search);
  if (!search.found) EnumWindows(VisitTopLevel, (LPARAM)&search);
  *kind = search.kind;
  return search.found;
}

HWND WaitForDialog(DWORD timeoutMs, HWND after, DialogKind* kind) {
  double start = ElapsedMs();
  for (;;) {
    HWND found = FindActiveDialog(kind);
    // `after` lets a caller that has just acted on one dialog wait for the next one, as Click does
    // with the dialog it clicked.
    if (found && found != after) {
      // The dialog is visible once its WM_INITDIALOG has run; a round trip through its thread makes
      // sure it is idle in its modal loop before anyone reads or clicks it.
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(found, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &ignored);
      // A dialog that closed or became disabled during the round trip is not returned; the loop
      // looks again.
      if (IsWindow(found) && IsWindowVisible(found) && IsWindowEnabled(found)) return found;
    }
    // The deadline is checked after each look, so even a timeout of 0 looks once.
    if (ElapsedMs() - start >= timeoutMs) break;
    Sleep(20);
  }
  *kind = NoDialog;
  return nullptr;
}

void DescribeDialog(HWND dialog, DialogKind kind) {
  Put("kind\t");
  PutLine(kind == PageDialog ? "page" : "message");
  Put("hwnd\t");
  PutHex((ULONG_PTR)dialog);
  Put("\ncaption\t");
  ReadWindowText(dialog, gText, kTextSize);
  PutEscaped(gText);
  HWND owner = GetWindow(dialog, GW_OWNER);
  char cls[64] = "";
  if (owner) ReadClassName(owner, cls, sizeof cls);
  Put("\nowner-class\t");
  PutLine(cls);
  GUITHREADINFO info;
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  Put("focus\t");
  // The focus is reported only when it rests on a direct child of this dialog; otherwise '-'.
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus && GetParent(info.hwndFocus) == dialog)
    PutNumber(GetDlgCtrlID(info.hwndFocus));
  else
    Put("-");
  Put("\n");
  EnumChildWindows(dialog, VisitControl, (LPARAM)dialog);
}

void DescribeTopLevelWindows() { EnumWindows(ListTopLevel, 0); }

HWND FindTopLevelWindow(const char* className) {
  ClassSearch search{className, nullptr};
  EnumWindows(VisitForClass, (LPARAM)&search);
  return search.found;
}

double ElapsedMs() {
  static LARGE_INTEGER frequency, start;
  LARGE_INTEGER now;
  // A zero frequency marks the first call, which stores the counter as the origin; main calls this
  // at once, so later times count from start-up.
  if (frequency.QuadPart == 0) {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
  }
  QueryPerformanceCounter(&now);
  return (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}
