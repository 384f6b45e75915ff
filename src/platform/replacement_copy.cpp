#include "platform/replacement_copy.hpp"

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

#include "platform/create_refusal.hpp"
#include "platform/disk_flush.hpp"
#include "platform/exit_cleanup.hpp"
#include "platform/host_errors.hpp"
#include "platform/letter_case.hpp"
#include "platform/signal_handlers.hpp"
#include "platform/stale_copies.hpp"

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

// Giving a file away is for the privileged; the group alone may still be allowed. When
// neither is, the new file stays with the one who runs the tool.
bool GiveOwnerAndGroup(int fd, const struct stat& old) {
  return fchown(fd, old.st_uid, old.st_gid) == 0 ||
         fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

constexpr const char* kAccessList = "system.posix_acl_access";

// The access list of the old file (the users and groups named beside the owner), where it
// has one, replaces any the new file was given by its directory's default; without one,
// the new file has none either and its mode alone decides, as the old file's did. A file
// system without access lists has none to take over.
void TakeOverAccessListOf(const std::string& target, int fd) {
  const ssize_t size = getxattr(target.c_str(), kAccessList, nullptr, 0);
  if (size < 0 && errno == ENODATA) fremovexattr(fd, kAccessList);
  if (size <= 0) return;
  std::vector<char> list(static_cast<std::size_t>(size));
  const ssize_t got = getxattr(target.c_str(), kAccessList, list.data(), list.size());
  if (got > 0) fsetxattr(fd, kAccessList, list.data(), static_cast<std::size_t>(got), 0);
}

// The new file takes the permission bits, access list, owner and group of the file it
// replaces, as far as the host lets it. The owner keeps write access: the replaced file is
// never read-only. Without a file to replace, the new one keeps the default mode.
void TakeOverModeOf(const std::string& target, int fd) {
  struct stat old {};
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  GiveOwnerAndGroup(fd, old);
  TakeOverAccessListOf(target, fd);
  // After the chown, which may clear set-id bits, and after the list, which would set the
  // owner's bits to its own. With a list, the group bits are its mask, as on the old file.
  fchmod(fd, (old.st_mode & 07777) | S_IWUSR);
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

// The path with its last part's letters a to z in upper case.
std::string UpperCaseSpelling(const std::string& path) {
  std::string last = path.substr(path.find_last_of('/') + 1);
  FoldInPlace(last);
  return path.substr(0, path.size() - last.size()) + last;
}

}  // namespace

ReplacementCopy::ReplacementCopy(std::string target) : target_(std::move(target)) {
  const std::string dir = ParentDirectory(target_);
  RemoveStaleCopies(dir);
  InstallExitHandlers();  // an ending signal removes the new copy from here on
  const EndingSignalsHeld held;
  for (int attempt = 0; attempt < kCopyAttempts && fd_ < 0; ++attempt) {
    temporary_ = (dir == "/" ? "" : dir) + "/" + CopyName(getpid(), attempt);
    fd_ = open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    created_ = CreateClass(errno);
    return;
  }
  NoteTemporaryFile(temporary_);
  TakeOverModeOf(target_, fd_);
  MarkCopyInUse(fd_);
}

ReplacementCopy::~ReplacementCopy() {
  if (fd_ >= 0) close(fd_);
  if (created_ == HostError::kNone && !in_place_) unlink(temporary_.c_str());
  ForgetTemporaryFile();
}

// The new file is one the tool creates, so it takes the upper-case spelling of the old
// one's name; the old entry goes only once the new one stands beside it, so that there is
// never a moment without the file. A name spelled so already is simply replaced, and so is
// one that the file system holds to be the same name (one that ignores case).
HostError ReplacementCopy::TakeTheName() {
  const std::string spelled = UpperCaseSpelling(target_);
  if (spelled != target_) {
    if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, spelled.c_str(), RENAME_NOREPLACE) == 0) {
      return RemoveOldEntry(spelled);
    }
    // EINVAL: a file system that cannot rename without replacing.
    if (errno != EEXIST && errno != EINVAL) return FromErrno(errno);
  }
  return rename(temporary_.c_str(), target_.c_str()) == 0 ? HostError::kNone : FromErrno(errno);
}

// Once the new file stands under `spelled`: the old entry removed, or, when the directory
// refuses that, the new file taken back to be removed as a copy not put in place.
HostError ReplacementCopy::RemoveOldEntry(const std::string& spelled) {
  if (unlink(target_.c_str()) == 0 || errno == ENOENT) return HostError::kNone;
  const int refused = errno;
  rename(spelled.c_str(), temporary_.c_str());
  return FromErrno(refused);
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
HostError ReplacementCopy::PutInPlace() {
  if (fsync(fd_) != 0) return FromErrno(errno);
  const int closing = fd_;
  fd_ = -1;
  if (close(closing) != 0) return FromErrno(errno);
  if (const HostError error = TakeTheName(); error != HostError::kNone) return error;
  in_place_ = true;
  // Only the directory on the disk makes the new name last: until then a power cut may bring
  // the old file back after "Done!".
  return FlushDirectory(ParentDirectory(target_));
}

}  // namespace purgolix::platform
