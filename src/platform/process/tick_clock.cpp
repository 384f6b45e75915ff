/*
 * Converts between monotonic nanoseconds and tick numbers: a deadline is the last tick at or
 * before the start, moved on by the ticks to wait and turned back into a time.
 */
#include "platform/process/tick_clock.hpp"

#include <time.h>

namespace purgolix::platform {
namespace {

constexpr std::int64_t kCountsPerTick = 65536;  // the timer chip's divider
constexpr std::int64_t kCountsPerSecond = 1193182;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr double kTickNanoseconds =
    double(kCountsPerTick) * double(kNanosecondsPerSecond) / double(kCountsPerSecond);

// The last tick at or before `t`.
std::int64_t TickIndexAt(std::int64_t t) {
  // The floating-point quotient may land a tick off, so the loops settle it against TickTime().
  auto k = static_cast<std::int64_t>(static_cast<double>(t) / kTickNanoseconds);
  while (k > 0 && TickTime(k) > t) --k;
  while (TickTime(k + 1) <= t) ++k;
  return k;
}

}  // namespace

std::int64_t MonotonicClock::NowNanoseconds() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

void MonotonicClock::SleepNanoseconds(std::int64_t duration) const {
  if (duration <= 0) return;
  timespec wait{static_cast<time_t>(duration / kNanosecondsPerSecond),
                static_cast<long>(duration % kNanosecondsPerSecond)};
  nanosleep(&wait, nullptr);
}

std::optional<std::int64_t> PauseTicks(std::int32_t seconds) {
  if (seconds <= 0 || seconds >= 131072) return std::nullopt;
  // The + 2 rounds to the nearest: 3 seconds give 54 + 1 = 55 ticks, 2 seconds 36 + 0.
  return std::int64_t{18} * seconds + (seconds + 2) / 5;
}

std::int64_t TickTime(std::int64_t k) {
  // Split so that no product leaves 64 bits for any tick of a century's uptime.
  const std::int64_t counts = k * kCountsPerTick;
  // Whole seconds first, then the counts left over: tick 19 is 1245184 counts, so 1 second and
  // 52002 counts.
  return counts / kCountsPerSecond * kNanosecondsPerSecond +
         counts % kCountsPerSecond * kNanosecondsPerSecond / kCountsPerSecond;
}

std::int64_t TickDeadline(std::int64_t start, std::int64_t ticks) {
  // A start exactly on a tick counts that tick as past, so the next comes a full period later.
  return TickTime(TickIndexAt(start) + ticks);
}

}  // namespace purgolix::platform
