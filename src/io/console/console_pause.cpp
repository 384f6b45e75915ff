#include "io/console/console_pause.hpp"

#include <algorithm>
#include <optional>

namespace purgolix::io {
namespace {

constexpr std::int64_t kNanosecondsPerMs = 1000000;
// While keys typed before the pause wait unread, the keyboard always reads as ready; its
// count is looked at this often instead.
constexpr std::int64_t kRecheckNs = 10 * kNanosecondsPerMs;

int WholeMsAtLeast(std::int64_t nanoseconds) {
  return static_cast<int>((nanoseconds + kNanosecondsPerMs - 1) / kNanosecondsPerMs);
}

// Waits until the keyboard holds more bytes than it did at the start, or until `deadline`.
void WaitForFreshKey(const platform::Clock& clock, platform::KeyWatch& keys,
                     std::optional<std::int64_t> deadline) {
  std::size_t typed_before = keys.Waiting();
  for (;;) {
    const std::int64_t left = deadline ? *deadline - clock.NowNanoseconds() : -1;
    if (deadline && left <= 0) return;
    if (typed_before > 0) {
      clock.SleepNanoseconds(deadline ? std::min(left, kRecheckNs) : kRecheckNs);
    } else if (keys.WaitReadable(deadline ? WholeMsAtLeast(left) : -1) && keys.Waiting() == 0) {
      return;  // readable with nothing to read: the terminal is gone
    }
    const std::size_t waiting = keys.Waiting();
    if (waiting > typed_before) return;
    typed_before = waiting;  // someone else read the old keys
  }
}

}  // namespace

void RunPause(std::int32_t seconds, const platform::Clock& clock, platform::KeyWatch* keys) {
  const std::optional<std::int64_t> ticks = platform::PauseTicks(seconds);
  std::optional<std::int64_t> deadline;
  if (ticks) deadline = platform::TickDeadline(clock.NowNanoseconds(), *ticks);
  if (keys != nullptr) {
    keys->LeaveKeysForTheShell(true);
    WaitForFreshKey(clock, *keys, deadline);
    keys->LeaveKeysForTheShell(false);
    return;
  }
  while (deadline && clock.NowNanoseconds() < *deadline) {
    clock.SleepNanoseconds(*deadline - clock.NowNanoseconds());
  }
}

}  // namespace purgolix::io
