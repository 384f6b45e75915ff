#include "platform/files/replacement_copy.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/create_refusal.hpp"
#include "platform/files/disk_flush.hpp"
#include "platform/files/host_errors.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/stale_copies.hpp"
#include "platform/process/exit_cleanup.hpp"
#include "platform/process/signal_handlers.hpp"

namespace purgolix::platform {
namespace {

// The buffer of the plain way: small beside what the run holds, so that a host short of
// memory still has room for it, and as fast as a larger one.
constexpr std::size_t kCopyBlock = std::size_t{64} << 10;
// What the kernel copies in one call; the disk starts writing each step out while the next
// one is copied, so the wait for the disk at the end is short.
constexpr std::size_t kCopyStep = 1 << 26;

// The plain way, for files that copy_file_range cannot take.
HostError CopyByBlocks(int from, int to, off_t offset) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const ssize_t got = pread(from, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadClass(errno);
    if (got == 0) return HostError::kNone;
    for (ssize_t done = 0; done < got;) {
      const ssize_t n =
          pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n == 0 ? HostError::kDiskFull : FromErrno(errno);
      done += n;
    }
    offset += got;
  }
}

// Takes the room for the whole copy at once, without changing the new file's size: a full
// disk says so before a byte is written, and the file system need not find the blocks when
// the file is renamed into place (ext4 does, for a file that replaces another). A file
// system that cannot reserve gets the copy all the same. On a file system in memory the
// reservation would clear every page that the copy then writes again, and finding the room
// costs nothing: there the copy itself meets a full file system, with the same outcome.
HostError ReserveRoom(int source, int to) {
  struct stat facts {};
  if (fstat(source, &facts) != 0 || facts.st_size == 0) return HostError::kNone;
  struct statfs where {};
  if (fstatfs(to, &where) == 0 && (where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC)) {
    return HostError::kNone;
  }
  if (fallocate(to, FALLOC_FL_KEEP_SIZE, 0, facts.st_size) == 0) return HostError::kNone;
  return FromErrno(errno) == HostError::kDiskFull ? HostError::kDiskFull : HostError::kNone;
}

// An entry's refusal when its directory is held: a directory that no longer exists leaves
// no entry to reach.
HostError EntryClass(int error) {
  return error == ENOENT ? HostError::kPathMissing : FromErrno(error);
}

// Giving a file away is for the privileged; the group alone may still be allowed. When
// neither is, the new file stays with the one who runs the tool: no failure.
HostError GiveOwnerAndGroup(int fd, const struct stat& old) {
  const auto refused = [] { return errno == EPERM || errno == EINVAL; };
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return HostError::kNone;
  if (!refused()) return FromErrno(errno);
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 || refused()) return HostError::kNone;
  return FromErrno(errno);
}

constexpr const char* kAccessList = "system.posix_acl_access";

bool NoAccessLists(int error) { return error == ENODATA || error == EOPNOTSUPP; }

// The access list of the old file (the users and groups named beside the owner), where it
// has one, replaces any the new file was given by its directory's default; without one,
// the new file has none either and its mode alone decides, as the old file's did. A file
// system without access lists has none to take over. `old_fd` is the old file opened, or
// -1 when it could not be, and then it is asked by its name.
HostError TakeOverAccessList(int old_fd, const std::string& old_path, int fd) {
  std::vector<char> list(256);
  const auto read = [&] {
    return old_fd >= 0 ? fgetxattr(old_fd, kAccessList, list.data(), list.size())
                       : getxattr(old_path.c_str(), kAccessList, list.data(), list.size());
  };
  ssize_t got = read();
  if (got < 0 && errno == ERANGE) {
    list.resize(64 << 10);  // the most an attribute may hold
    got = read();
  }
  // Asked by a name that no longer leads there, the old file's list is not known: the new
  // file then has none, its mode alone deciding, never more open than that.
  if (got < 0) {
    const bool unknown = old_fd < 0 && errno == ENOENT;
    if (!NoAccessLists(errno) && !unknown) return FromErrno(errno);
    return fremovexattr(fd, kAccessList) == 0 || NoAccessLists(errno) ? HostError::kNone
                                                                      : FromErrno(errno);
  }
  return fsetxattr(fd, kAccessList, list.data(), static_cast<std::size_t>(got), 0) == 0
             ? HostError::kNone
             : FromErrno(errno);
}

// The mode of a file created anew: what this process's file-creation mask leaves of 0666.
mode_t OrdinaryMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The new file takes the permission bits, access list, owner and group of the file it
// replaces. The owner keeps write access: the replaced file is never read-only. Without a
// file to replace, the new one gets an ordinary new file's mode.
HostError CarryOver(int dir_fd, const std::string& name, const std::string& old_path, int fd) {
  struct stat old {};
  if (fstatat(dir_fd, name.c_str(), &old, 0) != 0 && errno != ENOENT) return EntryClass(errno);
  if (old.st_ino == 0 || !S_ISREG(old.st_mode)) {
    return fchmod(fd, OrdinaryMode()) == 0 ? HostError::kNone : FromErrno(errno);
  }
  // Only an ordinary file is opened, and only to read its access list.
  const int old_fd = openat(dir_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  HostError carried = GiveOwnerAndGroup(fd, old);
  if (carried == HostError::kNone) carried = TakeOverAccessList(old_fd, old_path, fd);
  // After the chown, which may clear set-id bits, and after the list, which would set the
  // owner's bits to its own. With a list, the group bits are its mask, as on the old file.
  if (carried == HostError::kNone && fchmod(fd, (old.st_mode & 07777) | S_IWUSR) != 0) {
    carried = FromErrno(errno);
  }
  if (old_fd >= 0) close(old_fd);
  return carried;
}

// The directory of `path`, held for reading where that is allowed (so that it can be
// listed and written to disk), else only as a place to name entries in.
int HoldDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Holds back the signals that end the run, so none can come between creating the new file
// and noting it for removal.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    AddEndingSignals(ending);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

ReplacementCopy::ReplacementCopy(std::string target)
    : target_(std::move(target)), name_(target_.substr(target_.find_last_of('/') + 1)) {
  dir_fd_ = HoldDirectory(ParentDirectory(target_));
  if (dir_fd_ < 0) {
    created_ = CreateClass(errno);
    return;
  }
  RemoveStaleCopies(dir_fd_);
  InstallExitHandlers();  // an ending signal removes the new copy from here on
  const EndingSignalsHeld held;
  for (int attempt = 0; attempt < kCopyAttempts && fd_ < 0; ++attempt) {
    temporary_ = CopyName(getpid(), attempt);
    fd_ = openat(dir_fd_, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    created_ = CreateClass(errno);
    return;
  }
  NoteTemporaryFile(dir_fd_, temporary_);
  MarkCopyInUse(fd_);
}

ReplacementCopy::~ReplacementCopy() {
  if (fd_ >= 0) close(fd_);
  if (created_ == HostError::kNone && !in_place_) unlinkat(dir_fd_, temporary_.c_str(), 0);
  ForgetTemporaryFile();
  if (dir_fd_ >= 0) close(dir_fd_);
}

HostError ReplacementCopy::CopyFrom(int source) {
  if (const HostError reserved = ReserveRoom(source, fd_); reserved != HostError::kNone) {
    return reserved;
  }
  off_t in = 0;
  off_t out = 0;
  for (;;) {
    const ssize_t n = copy_file_range(source, &in, fd_, &out, kCopyStep, 0);
    if (n == 0) return HostError::kNone;
    if (n > 0) {
      sync_file_range(fd_, out - n, n, SYNC_FILE_RANGE_WRITE);
      continue;
    }
    if (errno == EINTR) continue;
    // At an end that lies exactly on the file-size limit the kernel refuses even the call
    // that would find nothing left to copy; the plain way tells the end from a byte too many.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF || errno == EFBIG) {
      return CopyByBlocks(source, fd_, in);
    }
    return FromErrno(errno);
  }
}

// The new file is on the disk before it takes the old one's name: a power cut soon after the
// run then finds either the old file or the whole new one, never a name without content.
// One rename puts it in the old entry's place: there is never a moment with neither name nor
// one with both, and a link elsewhere that names the entry reaches the new file.
HostError ReplacementCopy::PutInPlace() {
  if (const HostError carried = CarryOver(dir_fd_, name_, target_, fd_);
      carried != HostError::kNone) {
    return carried;
  }
  if (fsync(fd_) != 0) return FromErrno(errno);
  const int closing = fd_;
  fd_ = -1;
  if (close(closing) != 0) return FromErrno(errno);
  if (renameat(dir_fd_, temporary_.c_str(), dir_fd_, name_.c_str()) != 0) {
    return EntryClass(errno);
  }
  in_place_ = true;
  ForgetTemporaryFile();
  // Only the directory on the disk makes the new name last: until then a power cut may bring
  // the old file back after "Done!".
  return FlushDirectory(dir_fd_);
}

}  // namespace purgolix::platform
