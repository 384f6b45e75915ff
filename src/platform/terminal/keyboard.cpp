#include "platform/terminal/keyboard.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/terminal/fd_io.hpp"
#include "platform/terminal/terminal_restore.hpp"

namespace purgolix::platform {
namespace {

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool Keyboard::TakeOver() {
  typed_before_run_ = BytesWaiting(fd_);
  line_feed_is_enter_ = EnterArrivedAsLineFeed();
  return typed_before_run_ > 0;
}

std::optional<Key> Keyboard::ReadKey() {
  while (keys_.empty()) {
    const bool pending = decoder_.Pending();
    if (!ReadByte(pending ? kEscTimeoutMs : -1)) {
      std::vector<Key> keys;
      decoder_.TimedOut(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      if (keys_.empty() && !pending) return std::nullopt;  // the terminal is gone
    }
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Keyboard::WaitForInput(int timeout_ms) const { return WaitReadable(fd_, timeout_ms); }

bool Keyboard::KeyWaiting() {
  while (keys_.empty() && ReadByte(0)) {
  }
  return !keys_.empty();
}

// The bytes are read rather than flushed unseen, so that a late cursor report among them
// is known to have come.
void Keyboard::FlushTypeAhead() {
  std::uint8_t byte = 0;
  while (BytesWaiting(fd_) > 0 && ReadFromTerminal(0, byte)) Feed(byte);
  tcflush(fd_, TCIFLUSH);
  std::vector<Key> dropped;
  decoder_.TimedOut(dropped);
  keys_.clear();
  held_.clear();
  typed_before_run_ = 0;
}

std::optional<ScreenPosition> Keyboard::AwaitCursorReport(int timeout_ms) {
  query_ms_ = NowMs();
  const long long deadline = query_ms_ + timeout_ms;
  report_.reset();
  report_outstanding_ = true;
  std::string typed;
  for (;;) {
    if (report_) {
      if (const auto start = typed.rfind('\x1b'); start != std::string::npos) {
        typed.erase(start);  // the report's own bytes
      }
      break;
    }
    const long long left = deadline - NowMs();
    std::uint8_t byte = 0;
    if (left <= 0 || !ReadFromTerminal(static_cast<int>(left), byte)) break;
    typed.push_back(static_cast<char>(byte));
    Feed(byte);
  }
  std::vector<Key> dropped;
  decoder_.TimedOut(dropped);
  keys_.clear();  // decoded again when they are read for good
  PutBack(typed);
  return std::exchange(report_, std::nullopt);
}

// Past kLateReportMs the query counts as never answered: its report is no longer looked for.
bool Keyboard::TakeLateCursorReport(int wait_ms) {
  const long long now = NowMs();
  if (report_outstanding_ && now >= query_ms_ + kLateReportMs) report_outstanding_ = false;
  if (!report_outstanding_) return false;
  const long long until = std::min(now + wait_ms, query_ms_ + kLateReportMs);
  std::string bytes;
  for (;;) {
    const std::optional<CursorReportSpan> found = FindCursorReport(bytes);
    if (found && found->complete) {
      bytes.erase(found->start, found->length);
      report_outstanding_ = false;
      break;
    }
    long long wait = std::max(until - NowMs(), 0LL);
    if (found) wait = std::max<long long>(wait, kEscTimeoutMs);
    std::uint8_t byte = 0;
    if (!ReadFromTerminal(static_cast<int>(wait), byte)) break;
    bytes.push_back(static_cast<char>(byte));
  }
  PutBack(bytes);
  return !report_outstanding_;
}

void Keyboard::AwaitLateCursorReport() {
  if (!report_outstanding_) return;
  const long long left = query_ms_ + kLateReportMs - NowMs();
  TakeLateCursorReport(static_cast<int>(std::max(left, 0LL)));
}

std::size_t Keyboard::Unread() const { return BytesWaiting(fd_) + held_.size(); }

// One byte into the decoder, waiting at most `timeout_ms`; false when none came.
bool Keyboard::ReadByte(int timeout_ms) {
  std::uint8_t byte = 0;
  if (!held_.empty()) {
    byte = held_.front();
    held_.pop_front();
  } else if (!ReadFromTerminal(timeout_ms, byte)) {
    return false;
  }
  Feed(byte);
  return true;
}

// A terminal in non-blocking mode is waited for like a blocking one.
bool Keyboard::ReadFromTerminal(int timeout_ms, std::uint8_t& byte) {
  for (;;) {
    if (!WaitReadable(fd_, timeout_ms)) return false;
    const ssize_t n = read(fd_, &byte, 1);
    if (n == 1) break;
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return false;
  }
  if (typed_before_run_ > 0) {
    --typed_before_run_;
    if (byte == '\n' && line_feed_is_enter_) byte = '\r';
  }
  return true;
}

// A cursor report answers the query, whenever it comes.
void Keyboard::Feed(std::uint8_t byte) {
  std::vector<Key> keys;
  decoder_.Feed(byte, keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  if (const auto report = decoder_.TakeCursorReport()) {
    report_ = report;
    report_outstanding_ = false;
  }
}

// Into the terminal's input again (TIOCSTI), where the system allows it: then whatever reads
// the keyboard next, this run or the shell after it, gets them in the order typed. They go
// back as the shell's settings would have taken them, an Enter as a line feed where those
// turn it into one, and are read by the run as keys typed before it.
void Keyboard::PutBack(const std::string& bytes) {
  std::size_t put = 0;
  for (; put < bytes.size(); ++put) {
    const char shell_form = bytes[put] == '\r' && line_feed_is_enter_ ? '\n' : bytes[put];
    if (ioctl(fd_, TIOCSTI, &shell_form) != 0) break;
  }
  typed_before_run_ += put;
  held_.insert(held_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(put), bytes.end());
}

}  // namespace purgolix::platform
