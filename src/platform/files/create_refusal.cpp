#include "platform/files/create_refusal.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/host_errors.hpp"
#include "platform/files/host_path.hpp"

namespace purgolix::platform {
namespace {

// For file systems without unnamed files: the directory's rights and free inodes say most
// of what the create would meet.
HostError RefusalByRights(const std::string& dir) {
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return CreateClass(errno);
  struct statvfs facts {};
  if (statvfs(dir.c_str(), &facts) == 0 && facts.f_files > 0 && facts.f_ffree == 0) {
    return HostError::kNoRoom;
  }
  return HostError::kNone;
}

}  // namespace

HostError CreateClass(int error) {
  const HostError host_class = FromErrno(error);
  if (host_class == HostError::kFileMissing) return HostError::kPathMissing;
  return host_class == HostError::kDiskFull ? HostError::kNoRoom : host_class;
}

// An unnamed file in the directory meets what a named one would (rights, a read-only medium,
// no inode left, no handle left) and goes again with its handle: no other program can ever
// open it.
HostError CreateRefusal(const std::string& host_path) {
  const std::string dir = ParentDirectory(host_path);
  const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return HostError::kNone;
  }
  if (errno == EOPNOTSUPP || errno == EISDIR) return RefusalByRights(dir);
  return CreateClass(errno);
}

}  // namespace purgolix::platform
