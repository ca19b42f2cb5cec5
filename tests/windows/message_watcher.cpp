/*
 * A detached thread polls this process's visible dialog windows every 10 ms, records each new
 * one's caption and message text under gLock, and presses a button on it. Tests drain the record
 * through TakeMessageBoxes. gAnswered keeps a box from being recorded twice while it closes and is
 * pruned of windows that no longer exist. A gtest environment starts the thread before the first
 * test.
 */
#include "message_watcher.h"

#include <windows.h>

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {
std::mutex gLock;
std::vector<WatchedBox> gBoxes;
std::vector<HWND> gAnswered;  // boxes already pressed, until they disappear
// Zero-initialized as a namespace-scope variable, so until SetWatcherAnswer is called the box's
// default button is pressed.
int gAnswer;

BOOL CALLBACK VisitWindow(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char className[16];
  // #32770 is the standard dialog class; any other window of the process is skipped, and returning
  // TRUE keeps the enumeration going.
  if (!GetClassNameA(window, className, sizeof className) || lstrcmpA(className, "#32770") != 0) return TRUE;

  std::lock_guard<std::mutex> hold(gLock);
  for (HWND done : gAnswered)
    if (done == window) return TRUE;
  WatchedBox box;
  char text[2048] = "";
  GetWindowTextA(window, text, sizeof text);
  box.caption = text;
  text[0] = 0;
  if (GetDlgItem(window, 0xFFFF)) GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  box.text = text;
  // Recorded before it is closed: the test reads the record only after the box has gone.
  gBoxes.push_back(box);
  gAnswered.push_back(window);
  int button = gAnswer;
  if (!button) {
    LRESULT id = SendMessageA(window, DM_GETDEFID, 0, 0);
    // A box that has no default button gets IDOK.
    button = HIWORD(id) == DC_HASDEFID ? LOWORD(id) : IDOK;
  }
  // Posted rather than sent, so the watcher does not wait while the box handles the click.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(window, button)));
  return TRUE;
}

void Watch() {
  for (;;) {
    EnumWindows(VisitWindow, 0);
    {
      std::lock_guard<std::mutex> hold(gLock);
      std::vector<HWND> open;
      // Dropping closed windows lets a later box that reuses the same handle value be recorded.
      for (HWND w : gAnswered)
        if (IsWindow(w)) open.push_back(w);
      gAnswered.swap(open);
    }
    Sleep(10);
  }
}

// Starts the watcher before the first test, so that no box can block the run.
class WatcherEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StartMessageWatcher(); }
};
::testing::Environment* const gWatcherEnvironment = ::testing::AddGlobalTestEnvironment(new WatcherEnvironment);
}  // namespace

void StartMessageWatcher() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread(Watch).detach(); });
}

std::vector<WatchedBox> TakeMessageBoxes() {
  std::lock_guard<std::mutex> hold(gLock);
  std::vector<WatchedBox> boxes;
  boxes.swap(gBoxes);
  return boxes;
}

std::vector<std::string> TakeMessageTexts() {
  std::vector<std::string> texts;
  for (const WatchedBox& box : TakeMessageBoxes()) texts.push_back(box.text);
  return texts;
}

void SetWatcherAnswer(int buttonId) {
  std::lock_guard<std::mutex> hold(gLock);
  gAnswer = buttonId;
}
