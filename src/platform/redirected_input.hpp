// A redirected standard input read byte by byte, unbuffered, so that what the run does not
// read stays for whatever reads the input next. One byte of look-ahead answers "is more
// input there" without losing it.
#pragma once

#include <cstdint>
#include <optional>

namespace purgolix::platform {

class RedirectedInput {
 public:
  explicit RedirectedInput(int fd) : fd_(fd) {}

  // The next byte; empty at the end of the input.
  std::optional<std::uint8_t> Read();
  // Whether a byte can be had now without waiting (false at the end of the input).
  bool Ready();

 private:
  std::optional<std::uint8_t> ReadFromFd();

  int fd_;
  std::optional<std::uint8_t> ahead_;
  bool ended_ = false;
};

}  // namespace purgolix::platform
