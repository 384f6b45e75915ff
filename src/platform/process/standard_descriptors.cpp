#include "platform/process/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace purgolix::platform {
namespace {

constexpr std::array<int, 3> kStandard{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The null device; else the read end of a pipe whose write end is gone, which reads as an
// empty input and refuses writes; else a path-only handle of the root, which refuses both.
// Each ends as one descriptor at the lowest free number: one of the closed standard ones.
int HarmlessDescriptor() {
  const int null_fd = open("/dev/null", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (null_fd >= 0) return null_fd;
  std::array<int, 2> ends{-1, -1};
  if (pipe2(ends.data(), O_CLOEXEC) == 0) {
    close(ends[1]);
    return ends[0];
  }
  return open("/", O_PATH | O_CLOEXEC);
}

}  // namespace

void HoldStandardDescriptors() {
  // Which are closed is known before the holder takes the lowest of them.
  std::array<int, kStandard.size()> closed{};
  std::size_t count = 0;
  for (const int fd : kStandard) {
    if (IsClosed(fd)) closed.at(count++) = fd;
  }
  if (count == 0) return;
  const int holder = HarmlessDescriptor();
  if (holder < 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (closed.at(i) != holder) dup2(holder, closed.at(i));
  }
  if (holder > STDERR_FILENO) {
    close(holder);
  } else {
    fcntl(holder, F_SETFD, 0);  // a standard descriptor, like the others
  }
}

}  // namespace purgolix::platform
