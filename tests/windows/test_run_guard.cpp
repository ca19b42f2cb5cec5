// One run at a time: the guard as two runs see it. A run is played by a thread here (a mutex belongs to
// the thread that took it), the second run by the test's own thread.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/run_guard.h"
#include "platform/owned.h"

namespace {
struct Holder {
  OwnedHandle taken;  // set once the holder has tried
  OwnedHandle release;
  bool took;
};

DWORD WINAPI HoldUntilReleased(void* context) {
  Holder& holder = *static_cast<Holder*>(context);
  HANDLE guard = TakeRunGuard();
  holder.took = guard != nullptr;
  SetEvent(holder.taken.Get());
  WaitForSingleObject(holder.release.Get(), 30000);
  // A killed run: its thread ends holding the guard, never letting go of it.
  return 0;
}
}  // namespace

TEST(RunGuard, ASecondRunIsRefusedUntilTheFirstHasEnded) {
  Holder holder;
  holder.taken.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  holder.release.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OwnedHandle thread(CreateThread(nullptr, 0, HoldUntilReleased, &holder, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_EQ(WaitForSingleObject(holder.taken.Get(), 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(holder.took);
  EXPECT_EQ(TakeRunGuard(), nullptr) << "a second run took the guard while the first held it";
  EXPECT_FALSE(RunGuardIsFree());
  SetEvent(holder.release.Get());
  ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
  // The first run ended without letting go (as a killed run does): the next run is not blocked.
  HANDLE guard = TakeRunGuard();
  ASSERT_NE(guard, nullptr);
  ReleaseMutex(guard);
  CloseHandle(guard);
  EXPECT_TRUE(RunGuardIsFree());
}
