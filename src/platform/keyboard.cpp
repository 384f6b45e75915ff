#include "platform/keyboard.hpp"

#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/fd_io.hpp"

namespace purgolix::platform {
namespace {

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::optional<Key> Keyboard::ReadKey() {
  while (keys_.empty()) {
    const bool pending = decoder_.Pending();
    if (!ReadByte(pending ? kEscTimeoutMs : -1)) {
      std::vector<Key> keys;
      decoder_.TimedOut(keys);
      Collect(keys);
      if (keys_.empty() && !pending) return std::nullopt;  // the terminal is gone
    }
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Keyboard::KeyWaiting() {
  while (keys_.empty() && ReadByte(0)) {
  }
  return !keys_.empty();
}

void Keyboard::FlushTypeAhead() {
  tcflush(fd_, TCIFLUSH);
  std::vector<Key> dropped;
  decoder_.TimedOut(dropped);
  keys_.clear();
}

std::optional<ScreenPosition> Keyboard::AwaitCursorReport(int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  for (;;) {
    if (const auto report = decoder_.TakeCursorReport()) {
      return ScreenPosition{report->first, report->second};
    }
    const long long left = deadline - NowMs();
    if (left <= 0 || !ReadByte(static_cast<int>(left))) return std::nullopt;
  }
}

// One byte into the decoder, waiting at most `timeout_ms`; false when none came.
bool Keyboard::ReadByte(int timeout_ms) {
  if (!WaitReadable(fd_, timeout_ms)) return false;
  std::uint8_t byte = 0;
  ssize_t n = 0;
  do {
    n = read(fd_, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) return false;
  std::vector<Key> keys;
  decoder_.Feed(byte, keys);
  Collect(keys);
  return true;
}

void Keyboard::Collect(std::vector<Key>& keys) {
  for (const Key& key : keys) keys_.push_back(key);
}

}  // namespace purgolix::platform
