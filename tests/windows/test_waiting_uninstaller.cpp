// The unattended uninstaller waits for its copy with real child processes: the copy's exit code comes
// back whole, the copy's success signal gives 0 while the copy still runs, and a signal of that name made
// by someone else is not trusted.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/owned.h"
#include "platform/waiting_uninstaller.h"

namespace {
// A child process of the system's command interpreter, as the copy stands for: "exit N" ends it with N.
// Suspended, it runs nothing until it is ended.
HANDLE StartChild(const std::wstring& arguments, bool suspended = false) {
  wchar_t interpreter[MAX_PATH];
  const UINT length = GetSystemDirectoryW(interpreter, MAX_PATH);
  if (length == 0 || length + 9 > MAX_PATH) return nullptr;
  lstrcatW(interpreter, L"\\cmd.exe");
  std::wstring line = L"cmd.exe " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(interpreter, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW | (suspended ? CREATE_SUSPENDED : 0),
                      nullptr, nullptr, &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD WINAPI SignalLater(void* signal) {
  Sleep(300);
  SetEvent(static_cast<HANDLE>(signal));
  return 0;
}
}  // namespace

TEST(WaitingUninstaller, TheCopysExitCodeComesBackWhole) {
  const DWORD codes[] = {0, 1603, 1605, 1639, 0x12345678};
  for (const DWORD code : codes) {
    OwnedHandle child(StartChild(L"/c exit " + std::to_wstring(code)));
    ASSERT_TRUE(child) << code;
    EXPECT_EQ(WaitForCopy(child.Get(), nullptr), code) << "without a signal";
  }
  // With the signal made but never given (the copy failed): the copy's own code.
  OwnedHandle signal(MakeCopySucceededSignal());
  ASSERT_TRUE(signal);
  OwnedHandle child(StartChild(L"/c exit 1605"));
  ASSERT_TRUE(child);
  EXPECT_EQ(WaitForCopy(child.Get(), signal.Get()), 1605u);
}

// The copy signals its success and then waits for the uninstaller to end (it removes the uninstaller's
// file after that): the wait ends with 0 while the copy still runs.
TEST(WaitingUninstaller, TheSuccessSignalGivesZeroWhileTheCopyRuns) {
  OwnedHandle signal(MakeCopySucceededSignal());
  ASSERT_TRUE(signal);
  OwnedHandle child(StartChild(L"/c exit 1603", true));  // suspended: it would end with 1603
  ASSERT_TRUE(child);
  OwnedHandle signaller(CreateThread(nullptr, 0, SignalLater, signal.Get(), 0, nullptr));
  ASSERT_TRUE(signaller);
  EXPECT_EQ(WaitForCopy(child.Get(), signal.Get()), 0u);
  EXPECT_EQ(WaitForSingleObject(child.Get(), 0), DWORD(WAIT_TIMEOUT));  // the copy had not ended
  WaitForSingleObject(signaller.Get(), INFINITE);
  TerminateProcess(child.Get(), 1);
  WaitForSingleObject(child.Get(), 10000);
}

// A handle that cannot be waited for, or a copy whose code cannot be read, is a failure, never success.
TEST(WaitingUninstaller, AWaitThatFailsIsAFailure) {
  OwnedHandle notAProcess(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  EXPECT_EQ(WaitForCopy(notAProcess.Get(), nullptr), 1603u);
}

// The signal is the waiting uninstaller's own: one of that name that exists already was made by someone
// else, and is not used (the uninstaller then waits for the copy's exit code alone).
TEST(WaitingUninstaller, ASignalMadeBySomeoneElseIsNotTrusted) {
  OwnedHandle first(MakeCopySucceededSignal());
  ASSERT_TRUE(first);
  EXPECT_EQ(MakeCopySucceededSignal(), nullptr);
}
