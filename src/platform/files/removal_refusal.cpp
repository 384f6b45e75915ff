#include "platform/files/removal_refusal.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/host_errors.hpp"
#include "platform/files/host_path.hpp"
#include "platform/process/capabilities.hpp"

namespace purgolix::platform {
namespace {

// Whether the entry at `path` is append-only or immutable: what no right lets a process
// remove, nor remove from. The file system reports it with the entry's facts, or else it is
// asked of the opened file; a file system that keeps no such marks has none.
bool Unchangeable(const std::string& path, const struct statx& facts) {
  constexpr auto kMarks = static_cast<std::uint64_t>(STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
  if ((facts.stx_attributes_mask & kMarks) == kMarks) return (facts.stx_attributes & kMarks) != 0;
  if (!S_ISREG(facts.stx_mode) && !S_ISDIR(facts.stx_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool marked =
      ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(fd);
  return marked;
}

bool Facts(const std::string& path, struct statx& facts) {
  constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_UID;
  return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kWanted, &facts) == 0;
}

// In a sticky directory an entry goes only by its owner, the directory's owner, or a
// process allowed to act for any owner.
bool KeptBySticky(const struct statx& dir, const struct statx& file) {
  if ((dir.stx_mode & S_ISVTX) == 0) return false;
  const uid_t me = geteuid();
  return file.stx_uid != me && dir.stx_uid != me && !HasEffectiveCapability(CAP_FOWNER);
}

}  // namespace

HostError RemovalRefusal(const std::string& host_path) {
  const std::string dir = ParentDirectory(host_path);
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const HostError refused = FromErrno(errno);
    return refused == HostError::kWriteProtected ? refused : HostError::kAccessDenied;
  }
  struct statx dir_facts {};
  struct statx file_facts {};
  if (!Facts(dir, dir_facts) || !Facts(host_path, file_facts)) return HostError::kNone;
  if (Unchangeable(dir, dir_facts) || Unchangeable(host_path, file_facts) ||
      KeptBySticky(dir_facts, file_facts)) {
    return HostError::kAccessDenied;
  }
  return HostError::kNone;
}

}  // namespace purgolix::platform
