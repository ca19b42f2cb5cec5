#include <windows.h>

#include "platform/stopwatch.h"

uint64_t StopwatchMicroseconds() {
  // Asked every time (it never changes, and costs no call into the system): both the copy's thread and
  // its worker read the clock.
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  // In double: a 64-bit division would link the compiler's division helpers, and the uninstaller, which
  // links this file and never times anything, would carry them. A double keeps a microsecond exact for
  // centuries of uptime.
  return uint64_t(int64_t(double(now.QuadPart) / double(frequency.QuadPart) * 1e6));
}
