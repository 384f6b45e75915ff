// The PC's 18.2 Hz system timer, emulated on the monotonic clock: tick k comes at
// k * 65536 / 1193182 seconds after the clock's origin, so a wait that starts at any moment
// sees its first tick somewhere within one tick period.
#pragma once

#include <cstdint>
#include <optional>

namespace purgolix::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowNanoseconds() const = 0;
  virtual void SleepNanoseconds(std::int64_t duration) const = 0;
};

class MonotonicClock final : public Clock {
 public:
  std::int64_t NowNanoseconds() const override;
  void SleepNanoseconds(std::int64_t duration) const override;
};

// The ticks a pause of `seconds` counts down: 18 a second plus one for every five seconds,
// rounded to the nearest. None (a wait for a key alone) for 0, negatives and 131072 or more.
std::optional<std::int64_t> PauseTicks(std::int32_t seconds);

// The moment of tick `k`, in nanoseconds from the clock's origin (k >= 0).
std::int64_t TickTime(std::int64_t k);

// The moment the `ticks`-th tick after `start` comes (ticks >= 1, start >= 0).
std::int64_t TickDeadline(std::int64_t start, std::int64_t ticks);

}  // namespace purgolix::platform
