// A redirected standard input read byte by byte, unbuffered, so that what the run does not
// read stays for whatever reads the input next. One byte of look-ahead answers "is more
// input there" without losing it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/terminal/keys.hpp"

namespace purgolix::platform {

class RedirectedInput final : public Keys {
 public:
  explicit RedirectedInput(int fd) : fd_(fd) {}

  // As keys: each byte as it is. The input keeps what was not read, and it never answers
  // a cursor query.
  std::optional<Key> ReadKey() override;
  bool KeyWaiting() override { return Ready(); }
  void FlushTypeAhead() override {}
  std::optional<ScreenPosition> AwaitCursorReport(int /*timeout_ms*/) override {
    return std::nullopt;
  }

 private:
  // The next byte; empty at the end of the input.
  std::optional<std::uint8_t> Read();
  // Whether a byte can be had now without waiting (false at the end of the input).
  bool Ready();
  std::optional<std::uint8_t> ReadFromFd();

  int fd_;
  std::optional<std::uint8_t> ahead_;
  bool ended_ = false;
};

}  // namespace purgolix::platform
