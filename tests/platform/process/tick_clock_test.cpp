#include "platform/process/tick_clock.hpp"

#include <gtest/gtest.h>

namespace purgolix::platform {
namespace {

TEST(PauseTicks, EighteenASecondAndOneForEveryFiveRoundedToTheNearest) {
  struct Case {
    std::int32_t seconds;
    std::int64_t ticks;
  };
  const Case cases[] = {{1, 18},  {2, 36},  {3, 55},   {4, 73},    {5, 91},
                        {7, 127}, {8, 146}, {10, 182}, {60, 1092}, {131071, 18LL * 131071 + 26214}};
  for (const Case& c : cases) EXPECT_EQ(PauseTicks(c.seconds), c.ticks) << c.seconds;
}

TEST(PauseTicks, NoLimitForZeroNegativeAndHugeCounts) {
  for (std::int32_t seconds : {0, -1, -2147483647 - 1, 131072, 2147483647}) {
    EXPECT_EQ(PauseTicks(seconds), std::nullopt) << seconds;
  }
}

TEST(TickTime, FollowsTheTimerChipExactly) {
  EXPECT_EQ(TickTime(0), 0);
  EXPECT_EQ(TickTime(1), 54925401);                      // 65536 / 1193182 s
  EXPECT_EQ(TickTime(1193182), 65536LL * 1000000000LL);  // a whole number of seconds
  // A century of uptime still fits.
  const std::int64_t century = 18LL * 3600 * 24 * 366 * 100 + 1;
  EXPECT_GT(TickTime(century), TickTime(century - 1));
}

// One second counts 18 ticks, the first of them at any moment after the start: it lasts
// between 17 and 18 tick periods, wherever it starts.
TEST(TickDeadline, TheFirstTickComesWithinOnePeriodOfTheStart) {
  const std::int64_t period = TickTime(1);
  const std::int64_t starts[] = {0,
                                 1,
                                 period - 1,
                                 period,
                                 period + 1,
                                 TickTime(1000),
                                 TickTime(1000) + period / 2,
                                 3600LL * 1000000000LL * 24 * 200};
  for (std::int64_t start : starts) {
    const std::int64_t deadline = TickDeadline(start, 18);
    EXPECT_GT(deadline - start, 17 * period - 3) << start;  // tick times are whole ns
    EXPECT_LE(deadline - start, 18 * period + 3) << start;
    EXPECT_GT(TickDeadline(start, 1), start) << start;
  }
}

}  // namespace
}  // namespace purgolix::platform
