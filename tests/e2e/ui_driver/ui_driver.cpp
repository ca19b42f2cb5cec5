// UI driver for the end-to-end tests: finds the setup program's pages and message boxes from another
// process, reports their controls and presses their buttons. One command per run:
//
//   ui_driver [--out FILE] COMMAND ARGS...
//   wait TIMEOUT_MS [AFTER_HWND]          the next active dialog (page or message box) other than AFTER
//   wait-page TIMEOUT_MS [AFTER_HWND]     the same, but a message box instead is an error (exit 4)
//   wait-message TIMEOUT_MS [AFTER_HWND]  the same, but a page instead is an error (exit 4)
//   click ID [TIMEOUT_MS]                 BM_CLICK on a control of the active dialog; with a timeout,
//                                         then waits for the next dialog and reports it with elapsed-ms
//   check ID                              BM_CLICK sent (not posted) to a radio button or check box of the
//                                         active dialog; reports the dialog once the click is handled
//   answer yes|no|ok [TIMEOUT_MS]         clicks that button of the active message box
//   key-escape                            the Escape key to the active dialog's focused control
//   close-box                             WM_SYSCOMMAND SC_CLOSE to the active dialog
//   wait-gone TIMEOUT_MS                  until no background window and no dialog is left
//   wait-window CLASS TIMEOUT_MS          until a visible top-level window of that class exists
//   progress                              the progress bar (IDC_PROGRESS) of the background window
//   hold-file PATH SECONDS                opens PATH with no sharing and keeps it open
//   deny-key SUBKEY                       HKEY_LOCAL_MACHINE\SUBKEY (32-bit view) made readable only
//   watch-windows TIMEOUT_MS [CLASS]      reports every visible top-level window of another process
//                                         once, with the path of the program that owns it, until a
//                                         window of CLASS has appeared
//   windows                               lists the visible top-level windows
//   run-watched TIMEOUT_MS PROGRAM [ARGS] starts PROGRAM with ARGS (one argument, as written) and reports
//                                         every window that appears until it ends, then its exit code
//
// Reports are lines of tab-separated fields: "kind", "hwnd", "caption", "owner-class", "focus", then
// "control ID CLASS ENABLED VISIBLE CHECKED DEFAULT TEXT" per control (CHECKED is - for controls that
// cannot be checked, DEFAULT is 1 for the button with the default push-button style); texts are escaped
// (\r, \n, \t). Exit codes: 0 done, 1 timed out, 2 usage, 3 control missing or disabled, 4 the other kind of
// dialog appeared, 5 file could not be opened, 6 registry key could not be set up.
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "base/ids.h"
#include "tests/e2e/ui_driver/dialogs.h"
#include "tests/e2e/ui_driver/output.h"
#include "tests/e2e/ui_driver/system_state.h"

namespace {
constexpr const char kBackgroundClass[] = "ZODOvedIzudod";

int Usage() {
  PutLine("usage: ui_driver [--out FILE] wait|wait-page|wait-message|click|check|answer|key-escape|close-box|"
          "wait-gone|wait-window|progress|hold-file|deny-key|watch-windows|windows|run-watched ...");
  return 2;
}

DWORD Number(const char* text) { return (DWORD)strtoul(text, nullptr, 0); }

int TimedOut(const char* what) {
  Put("timeout\t");
  PutLine(what);
  DescribeTopLevelWindows();
  return 1;
}

// Waits for the next dialog; `want` NoDialog accepts either kind.
int WaitAndDescribe(DWORD timeoutMs, HWND after, DialogKind want, double since) {
  DialogKind kind = NoDialog;
  HWND dialog = WaitForDialog(timeoutMs, after, &kind);
  if (!dialog) return TimedOut(want == MessageDialog ? "message" : want == PageDialog ? "page" : "dialog");
  Put("elapsed-ms\t");
  PutNumber((long long)(ElapsedMs() - since));
  Put("\n");
  DescribeDialog(dialog, kind);
  if (want != NoDialog && kind != want) {
    PutLine(want == PageDialog ? "unexpected\tmessage" : "unexpected\tpage");
    return 4;
  }
  return 0;
}

HWND ActiveDialogOrReport() {
  DialogKind kind = NoDialog;
  HWND dialog = FindActiveDialog(&kind);
  if (!dialog) {
    PutLine("error\tno active dialog");
    DescribeTopLevelWindows();
  }
  return dialog;
}

int Click(int id, int argc, char** argv) {
  HWND dialog = ActiveDialogOrReport();
  if (!dialog) return 3;
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    Put("error\tno control ");
    PutNumber(id);
    Put("\n");
    return 3;
  }
  if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
    Put("error\tcontrol is disabled or hidden ");
    PutNumber(id);
    Put("\n");
    return 3;
  }
  double since = ElapsedMs();
  // Posted, not sent: the click may open a message box whose modal loop would block a sent message.
  PostMessageA(control, BM_CLICK, 0, 0);
  Put("clicked\t");
  PutNumber(id);
  Put("\n");
  if (argc < 1) return 0;
  return WaitAndDescribe(Number(argv[0]), dialog, NoDialog, since);
}

// For controls whose click opens nothing modal: sending makes the click complete before the report.
int Check(int id) {
  HWND dialog = ActiveDialogOrReport();
  if (!dialog) return 3;
  HWND control = GetDlgItem(dialog, id);
  if (!control || !IsWindowEnabled(control) || !IsWindowVisible(control)) {
    Put("error\tno enabled control ");
    PutNumber(id);
    Put("\n");
    return 3;
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)) return TimedOut("check");
  DialogKind kind = NoDialog;
  dialog = FindActiveDialog(&kind);
  if (!dialog) return TimedOut("dialog");
  DescribeDialog(dialog, kind);
  return 0;
}

int Answer(const char* button, int argc, char** argv) {
  int id = lstrcmpiA(button, "yes") == 0 ? IDYES : lstrcmpiA(button, "no") == 0 ? IDNO
         : lstrcmpiA(button, "ok") == 0 ? IDOK : 0;
  if (!id) return Usage();
  DialogKind kind = NoDialog;
  HWND dialog = FindActiveDialog(&kind);
  if (dialog && kind != MessageDialog) {
    PutLine("error\tthe active dialog is a page");
    return 4;
  }
  return Click(id, argc, argv);
}

int KeyEscape() {
  HWND dialog = ActiveDialogOrReport();
  if (!dialog) return 3;
  GUITHREADINFO info;
  info.cbSize = sizeof info;
  HWND target = dialog;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus)
    target = info.hwndFocus;
  // The dialog's modal loop hands the key to IsDialogMessage, as it would a real key press.
  PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageA(target, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001u);
  PutLine("sent\tescape");
  return 0;
}

int CloseBox() {
  HWND dialog = ActiveDialogOrReport();
  if (!dialog) return 3;
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  PutLine("sent\tclose");
  return 0;
}

int WaitGone(DWORD timeoutMs) {
  double start = ElapsedMs();
  for (;;) {
    DialogKind kind = NoDialog;
    if (!FindTopLevelWindow(kBackgroundClass) && !FindActiveDialog(&kind)) {
      PutLine("gone");
      return 0;
    }
    if (ElapsedMs() - start >= timeoutMs) return TimedOut("gone");
    Sleep(50);
  }
}

int WaitWindow(const char* className, DWORD timeoutMs) {
  double start = ElapsedMs();
  for (;;) {
    HWND hwnd = FindTopLevelWindow(className);
    if (hwnd) {
      RECT r;
      GetWindowRect(hwnd, &r);
      Put("window\t");
      PutHex((ULONG_PTR)hwnd);
      Put("\t");
      PutNumber(r.left);
      Put("\t");
      PutNumber(r.top);
      Put("\t");
      PutNumber(r.right);
      Put("\t");
      PutNumber(r.bottom);
      Put("\telapsed-ms\t");
      PutNumber((long long)(ElapsedMs() - start));
      Put("\n");
      return 0;
    }
    if (ElapsedMs() - start >= timeoutMs) return TimedOut(className);
    Sleep(20);
  }
}

int Progress() {
  HWND background = FindTopLevelWindow(kBackgroundClass);
  HWND bar = background ? GetDlgItem(background, IDC_PROGRESS) : nullptr;
  if (!bar) {
    PutLine("progress\tnone");
    return 0;
  }
  DWORD_PTR position = 0, upper = 0;
  SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &position);
  SendMessageTimeoutA(bar, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &upper);
  Put("progress\t");
  PutNumber((long long)position);
  Put("\t");
  PutNumber((long long)upper);
  Put("\n");
  return 0;
}

int HoldFile(const char* path, DWORD seconds) {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Put("error\tcannot open ");
    PutLine(path);
    return 5;
  }
  PutLine("held");
  Sleep(seconds * 1000);
  CloseHandle(file);
  PutLine("released");
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 1) return Usage();
  const char* command = argv[0];
  int n = argc - 1;
  char** args = argv + 1;
  HWND after = n >= 2 ? (HWND)(ULONG_PTR)strtoull(args[1], nullptr, 0) : nullptr;
  if (lstrcmpA(command, "wait") == 0 && n >= 1) return WaitAndDescribe(Number(args[0]), after, NoDialog, ElapsedMs());
  if (lstrcmpA(command, "wait-page") == 0 && n >= 1)
    return WaitAndDescribe(Number(args[0]), after, PageDialog, ElapsedMs());
  if (lstrcmpA(command, "wait-message") == 0 && n >= 1)
    return WaitAndDescribe(Number(args[0]), after, MessageDialog, ElapsedMs());
  if (lstrcmpA(command, "click") == 0 && n >= 1) return Click((int)Number(args[0]), n - 1, args + 1);
  if (lstrcmpA(command, "check") == 0 && n >= 1) return Check((int)Number(args[0]));
  if (lstrcmpA(command, "answer") == 0 && n >= 1) return Answer(args[0], n - 1, args + 1);
  if (lstrcmpA(command, "key-escape") == 0) return KeyEscape();
  if (lstrcmpA(command, "close-box") == 0) return CloseBox();
  if (lstrcmpA(command, "wait-gone") == 0 && n >= 1) return WaitGone(Number(args[0]));
  if (lstrcmpA(command, "wait-window") == 0 && n >= 2) return WaitWindow(args[0], Number(args[1]));
  if (lstrcmpA(command, "progress") == 0) return Progress();
  if (lstrcmpA(command, "hold-file") == 0 && n >= 2) return HoldFile(args[0], Number(args[1]));
  if (lstrcmpA(command, "deny-key") == 0 && n >= 1) return DenyKeyWrites(args[0]);
  if (lstrcmpA(command, "watch-windows") == 0 && n >= 1) return WatchWindows(Number(args[0]), n >= 2 ? args[1] : nullptr);
  if (lstrcmpA(command, "run-watched") == 0 && n >= 2) return RunWatched(Number(args[0]), args[1], n >= 3 ? args[2] : "");
  if (lstrcmpA(command, "windows") == 0) {
    DescribeTopLevelWindows();
    return 0;
  }
  return Usage();
}
}  // namespace

int main(int argc, char** argv) {
  ElapsedMs();
  int first = 1;
  const char* outFile = nullptr;
  if (argc >= 3 && lstrcmpA(argv[1], "--out") == 0) {
    outFile = argv[2];
    first = 3;
  }
  if (!OpenOutput(outFile)) return 2;
  int result = Run(argc - first, argv + first);
  CloseOutput();
  return result;
}
