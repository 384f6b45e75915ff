#include "platform/disk_flush.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/host_errors.hpp"

namespace purgolix::platform {
namespace {

// A handle on the file system of `path`: the file itself when it is an ordinary one (it may be
// a mount of its own), else its directory. Never waits: a file under a lease is not opened.
int HandleOnFileSystemOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void FlushFileSystemsOf(std::span<const std::string> host_paths) {
  std::vector<dev_t> flushed;
  for (const std::string& path : host_paths) {
    const int fd = HandleOnFileSystemOf(path);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 &&
        std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
      syncfs(fd);
      flushed.push_back(st.st_dev);
    }
    close(fd);
  }
}

HostError FlushDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that may be written but not read cannot be asked; the rename stands.
  if (fd < 0) return errno == EACCES ? HostError::kNone : FromErrno(errno);
  const int result = fsync(fd);
  const int error = errno;
  close(fd);
  // A file system that keeps no directories on a disk of its own cannot be asked.
  if (result == 0 || error == EINVAL || error == EROFS || error == ENOSYS || error == EOPNOTSUPP) {
    return HostError::kNone;
  }
  return FromErrno(error);
}

}  // namespace purgolix::platform
