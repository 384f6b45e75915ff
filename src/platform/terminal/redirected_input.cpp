/*
 * Bytes leave in input order: Ready may park one in ahead_, and Read hands that out before
 * ReadFromFd touches the descriptor again.
 */
#include "platform/terminal/redirected_input.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/terminal/fd_io.hpp"

namespace purgolix::platform {

std::optional<std::uint8_t> RedirectedInput::Read() {
  if (ahead_) {
    const std::uint8_t byte = *ahead_;
    ahead_.reset();
    return byte;
  }
  return ReadFromFd();
}

std::optional<Key> RedirectedInput::ReadKey() {
  const auto byte = Read();
  if (!byte) return std::nullopt;
  return Key::Byte(*byte);
}

bool RedirectedInput::Ready() {
  if (ahead_) return true;
  if (ended_ || !WaitReadable(fd_, 0)) return false;
  // Readable can also mean the end of the input, so the read itself decides.
  ahead_ = ReadFromFd();
  return ahead_.has_value();
}

// An input in non-blocking mode that has nothing yet is waited for, as a blocking one is.
std::optional<std::uint8_t> RedirectedInput::ReadFromFd() {
  if (ended_) return std::nullopt;
  std::uint8_t byte = 0;
  ssize_t n = 0;
  do {
    n = read(fd_, &byte, 1);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) WaitReadable(fd_, -1);
  } while (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK));
  // A failed read ends the input just as zero bytes does, and ended_ keeps later calls off the
  // descriptor.
  if (n != 1) {
    ended_ = true;
    return std::nullopt;
  }
  return byte;
}

}  // namespace purgolix::platform
