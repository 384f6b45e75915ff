#include "io/console/console_pause.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/console_fakes.hpp"

namespace purgolix::io {
namespace {

constexpr std::int64_t kMs = 1000000;

using FakeClock = testing::VirtualClock;

// A keyboard whose count of unread bytes changes at scripted moments.
class FakeKeyWatch final : public platform::KeyWatch {
 public:
  explicit FakeKeyWatch(const FakeClock& clock) : clock_(clock) {}
  void At(std::int64_t t, std::size_t waiting) { script_[t] = waiting; }

  std::size_t Waiting() override {
    std::size_t waiting = 0;
    for (const auto& [t, count] : script_) {
      if (t <= clock_.NowNanoseconds()) waiting = count;
    }
    return waiting;
  }
  bool WaitReadable(int timeout_ms) override {
    const std::int64_t now = clock_.NowNanoseconds();
    std::int64_t until = timeout_ms < 0 ? INT64_MAX : now + timeout_ms * kMs;
    const auto next = script_.upper_bound(now);
    if (next != script_.end()) until = std::min(until, next->first);
    EXPECT_NE(until, INT64_MAX) << "would wait for ever";
    clock_.AdvanceTo(until);
    return Waiting() > 0;
  }

 private:
  const FakeClock& clock_;
  std::map<std::int64_t, std::size_t> script_;
};

class PauseTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 5000 * kMs;
  FakeClock clock{kStart};
  FakeKeyWatch keys{clock};
  std::int64_t Elapsed() const { return clock.NowNanoseconds() - kStart; }
};

TEST_F(PauseTest, OneSecondLastsEighteenTicksWithoutAKey) {
  RunPause(1, clock, &keys);
  const std::int64_t deadline = platform::TickDeadline(kStart, 18);
  EXPECT_GE(clock.NowNanoseconds(), deadline);
  EXPECT_LT(clock.NowNanoseconds(), deadline + kMs);  // the keyboard is watched in whole ms
  RunPause(1, clock, nullptr);                        // without a keyboard: the time alone
  EXPECT_GT(Elapsed(), 2 * 930 * kMs);
}

TEST_F(PauseTest, AFreshKeyEndsThePauseAtOnce) {
  keys.At(kStart + 300 * kMs, 1);
  RunPause(1, clock, &keys);
  EXPECT_EQ(Elapsed(), 300 * kMs);
}

TEST_F(PauseTest, KeysTypedBeforeThePauseDoNotEndIt) {
  keys.At(0, 2);
  RunPause(1, clock, &keys);
  EXPECT_GT(Elapsed(), 930 * kMs);

  keys.At(clock.NowNanoseconds() + 400 * kMs, 3);  // one more on top of the old two
  const std::int64_t before = clock.NowNanoseconds();
  RunPause(1, clock, &keys);
  EXPECT_GE(clock.NowNanoseconds() - before, 400 * kMs);
  EXPECT_LT(clock.NowNanoseconds() - before, 420 * kMs);
}

TEST_F(PauseTest, WithoutALimitOnlyAKeyEndsIt) {
  keys.At(kStart + 3600000 * kMs, 1);
  RunPause(0, clock, &keys);
  EXPECT_EQ(Elapsed(), 3600000 * kMs);
  RunPause(-5, clock, nullptr);  // no keyboard: nothing could end it, so it does not start
  RunPause(131072, clock, nullptr);
  EXPECT_EQ(Elapsed(), 3600000 * kMs);
}

}  // namespace
}  // namespace purgolix::io
