#include "platform/files/stale_copies.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>

#include "platform/files/foreign_lock.hpp"
#include "platform/process/capabilities.hpp"

namespace purgolix::platform {
namespace {

constexpr std::string_view kPrefix = ".PURGOLIX.";

// File systems that several hosts share: a process id found there may be another host's.
constexpr std::array<unsigned long, 13> kSharedFileSystems{
    0x6969,      // NFS
    0x517B,      // SMB
    0xFE534D42,  // SMB2
    0xFF534D42,  // CIFS
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x73757245,  // Coda
    0x65735546,  // FUSE (sshfs and the like)
    0x01021997,  // 9P
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
    0x564C,      // NCP
};

// A decimal number without a leading zero, the whole of `text`.
std::optional<long> CanonicalNumber(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9' || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;  // from_chars would take a sign
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool SharedByHosts(int dir_fd) {
  struct statfs facts {};
  if (fstatfs(dir_fd, &facts) != 0) return true;
  const auto type = static_cast<unsigned long>(facts.f_type) & 0xFFFFFFFFUL;
  for (const unsigned long shared : kSharedFileSystems) {
    if (type == shared) return true;
  }
  return false;
}

// No process of that id runs here. This process has made no copy yet, so one bearing its own
// id is a leftover of an earlier process that had the same id.
bool ProcessGone(pid_t pid) { return pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH); }

// A copy of this owner's could have been left by a run of this user's, or by a run that
// gave the copy away before it was killed.
bool CouldBeOurs(uid_t owner) { return owner == geteuid() || HasEffectiveCapability(CAP_CHOWN); }

// The entry `name` of `dir_fd` is a copy that a run of ours left, and that run is gone.
bool IsStale(int dir_fd, const char* name, pid_t maker) {
  struct stat st {};
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(st.st_mode) || !CouldBeOurs(st.st_uid) || !ProcessGone(maker)) return false;
  const int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  const bool same = fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino;
  const bool stale = same && !RecordLocked(fd);
  close(fd);
  return stale;
}

}  // namespace

std::string CopyName(pid_t pid, int attempt) {
  return std::string(kPrefix) + std::to_string(pid) + "." + std::to_string(attempt);
}

std::optional<pid_t> CopyMaker(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto pid = CanonicalNumber(name.substr(0, dot));
  const auto attempt = CanonicalNumber(name.substr(dot + 1));
  if (!pid || !attempt || *pid <= 0 || *pid > INT_MAX || *attempt > INT_MAX) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*pid);
}

// The listing goes through a handle of its own, so that the caller's keeps its offset.
void RemoveStaleCopies(int dir_fd) {
  if (SharedByHosts(dir_fd)) return;
  const int listing_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (listing == nullptr) {
    close(listing_fd);
    return;
  }
  while (const dirent* entry = readdir(listing)) {
    const auto maker = CopyMaker(entry->d_name);
    if (maker && IsStale(dir_fd, entry->d_name, *maker)) unlinkat(dir_fd, entry->d_name, 0);
  }
  closedir(listing);
}

void MarkCopyInUse(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, F_OFD_SETLK, &lock);  // a file system without locks goes by the process id alone
}

}  // namespace purgolix::platform
