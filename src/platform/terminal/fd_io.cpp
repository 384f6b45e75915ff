/*
 * Wraps write, poll and FIONREAD for the console, turning failures into plain results: output
 * dropped, no input, or zero bytes waiting.
 */
#include "platform/terminal/fd_io.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace purgolix::platform {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // non-blocking: wait for room
      pollfd room{fd, POLLOUT, 0};
      // An interrupted wait also goes back to write(), which finds out itself whether there is
      // room.
      if (poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool WaitReadable(int fd, int timeout_ms) {
  pollfd watch{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&watch, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    // A hang-up or an error on the descriptor also counts here, so true does not promise a byte.
    return n > 0;
  }
}

std::size_t BytesWaiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<std::size_t>(count);
}

}  // namespace purgolix::platform
