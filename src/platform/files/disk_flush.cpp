#include "platform/files/disk_flush.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files/host_errors.hpp"

namespace purgolix::platform {
namespace {

// A handle on the ordinary file `path`, for reading or else for writing (either lets its
// data be written out); -1 for anything else. Never waits: a file under a lease, or a
// special file put in the name's place, is not opened.
int HandleOnFile(const std::string& path) {
  constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = open(path.c_str(), O_RDONLY | kFlags);
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | kFlags);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void FlushFiles(std::span<const std::string> host_paths) {
  std::vector<std::pair<dev_t, ino_t>> flushed;
  for (const std::string& path : host_paths) {
    const int fd = HandleOnFile(path);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && std::find(flushed.begin(), flushed.end(),
                                         std::pair{st.st_dev, st.st_ino}) == flushed.end()) {
      fsync(fd);
      flushed.emplace_back(st.st_dev, st.st_ino);
    }
    close(fd);
  }
}

HostError FlushDirectory(int dir_fd) {
  if (fsync(dir_fd) == 0) return HostError::kNone;
  // A file system that keeps no directories on a disk of its own cannot be asked, nor can a
  // directory held without the right to read it (EBADF); the rename stands.
  const int error = errno;
  if (error == EINVAL || error == EROFS || error == ENOSYS || error == EOPNOTSUPP ||
      error == EBADF) {
    return HostError::kNone;
  }
  return FromErrno(error);
}

}  // namespace purgolix::platform
