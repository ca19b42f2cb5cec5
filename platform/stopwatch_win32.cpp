#include <windows.h>

#include "platform/stopwatch.h"

uint64_t StopwatchMicroseconds() {
  // Asked every time (it never changes, and costs no call into the system): both the copy's thread and
  // its worker read the clock.
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return uint64_t(now.QuadPart / frequency.QuadPart) * 1000000u +
         uint64_t(now.QuadPart % frequency.QuadPart) * 1000000u / uint64_t(frequency.QuadPart);
}
