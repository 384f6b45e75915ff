#include "io/console_stdout_route.hpp"

#include "platform/fd_io.hpp"

namespace purgolix::io {

void StdoutRoute::Char(std::uint8_t byte) {
  if (byte == 13 || byte == 10) return LineEnd();
  const char c = static_cast<char>(byte);
  platform::WriteAll(fd_, std::string_view(&c, 1));
  ++column_;
}

void StdoutRoute::LineEnd() {
  platform::WriteAll(fd_, "\r\n");
  column_ = 1;
}

void StdoutRoute::Bytes(std::string_view bytes) const { platform::WriteAll(fd_, bytes); }

}  // namespace purgolix::io
