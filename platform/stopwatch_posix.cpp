/*
 * Monotonic time, so wall-clock changes never move it, in microseconds.
 */
#include <time.h>

#include "platform/stopwatch.h"

uint64_t StopwatchMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}
