#include "platform/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace purgolix::platform {
namespace {

constexpr std::array<int, 3> kStandard{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The read end of a pipe whose write end is gone reads as an empty input and refuses writes;
// a path-only handle of the root refuses both. Either takes one descriptor at the lowest free
// number, which is one of the closed standard ones.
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
  std::array<bool, kStandard.size()> closed{};
  bool any = false;
  for (const int fd : kStandard) {
    closed[static_cast<std::size_t>(fd)] = IsClosed(fd);
    any = any || closed[static_cast<std::size_t>(fd)];
  }
  if (!any) return;
  const int holder = HarmlessDescriptor();
  if (holder < 0) return;
  for (const int fd : kStandard) {
    if (closed[static_cast<std::size_t>(fd)] && fd != holder) dup2(holder, fd);
  }
  if (holder > STDERR_FILENO) {
    close(holder);
  } else {
    fcntl(holder, F_SETFD, 0);  // a standard descriptor, like the others
  }
}

}  // namespace purgolix::platform
