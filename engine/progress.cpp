#include "engine/progress.h"

ProgressCounters gProgress;

// Both figures go through floating point: bytes done times the range exceeds 32 bits for packages of a
// few megabytes.
int32_t RowsDue(int32_t bytesDone, int32_t total, int32_t range) {
  if (total <= 0) return 0;
  const int32_t rows = int32_t(double(bytesDone) * double(range) / double(total));
  return rows > range ? range : rows;
}

int32_t PercentDone(int32_t bytesDone, int32_t total) {
  if (total <= 0) return 0;
  return int32_t(double(bytesDone) * 100.0 / double(total));
}
