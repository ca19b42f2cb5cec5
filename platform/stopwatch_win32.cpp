#include <windows.h>

#include "platform/stopwatch.h"

uint64_t StopwatchMicroseconds() {
  static LARGE_INTEGER frequency;
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return uint64_t(now.QuadPart / frequency.QuadPart) * 1000000u +
         uint64_t(now.QuadPart % frequency.QuadPart) * 1000000u / uint64_t(frequency.QuadPart);
}
