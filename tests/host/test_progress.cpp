#include <gtest/gtest.h>

#include "engine/progress.h"

namespace {
constexpr int32_t kTotal = 13801757;  // the carried package archive

TEST(ProgressArithmetic, RowsDue) {
  struct Case {
    int32_t bytesDone, total, range, rows;
  };
  const Case cases[] = {
      {0, kTotal, 480, 0},
      {28753, kTotal, 480, 0},
      {28754, kTotal, 480, 1},  // the first row becomes due here
      {kTotal / 2, kTotal, 480, 239},
      {kTotal - 1, kTotal, 480, 479},
      {kTotal, kTotal, 480, 480},
      {kTotal + 5000000, kTotal, 480, 480},  // never beyond the range
      {0x7FFFFFFF, 0x7FFFFFFF, 480, 480},    // the product does not overflow
      {100, 0, 480, 0},                       // no package: nothing due
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowsDue(c.bytesDone, c.total, c.range), c.rows) << c.bytesDone << " of " << c.total;
}

TEST(ProgressArithmetic, PercentDoneTruncates) {
  struct Case {
    int32_t bytesDone, total, percent;
  };
  const Case cases[] = {
      {0, kTotal, 0},
      {999, 1000, 99},  // 99.9 per cent
      {kTotal - 1, kTotal, 99},
      {kTotal, kTotal, 100},
      {1, 3, 33},
      {2000000000, 2000000001, 99},  // beyond 32 bits when multiplied
      {5, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentDone(c.bytesDone, c.total), c.percent) << c.bytesDone;
}
}  // namespace
