// The file services on POSIX: names found case-blind, refusals sorted into DOS's classes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files/create_refusal.hpp"
#include "platform/files/directory_entry.hpp"
#include "platform/files/disk_flush.hpp"
#include "platform/files/file_system.hpp"
#include "platform/files/foreign_lock.hpp"
#include "platform/files/host_errors.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/removal_refusal.hpp"
#include "platform/letter_case.hpp"

namespace purgolix::platform {
namespace {

// A missing name is the file's own absence only when its directory is there.
HostError MissingClass(const std::string& path) {
  struct stat st {};
  const std::string dir = ParentDirectory(path);
  return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? HostError::kFileMissing
                                                              : HostError::kPathMissing;
}

std::string Folded(std::string s) {
  FoldInPlace(s);
  return s;
}

// A directory that its name does not reach (missing, not a directory, a loop of links, a
// name too long) holds no entry to find, and an open below it says why.
bool Unreachable(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
}

// What a directory's listing says of a part: the entry whose folded name it is, the first
// in byte order; none; or nothing at all, when the directory is there but cannot be listed
// (refused, out of handles or memory, a failing read).
struct Listing {
  bool listed = true;
  std::optional<std::string> match;
};

Listing FindFolded(const std::string& dir, const std::string& part) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {Unreachable(errno), std::nullopt};
  Listing listing;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(d);
    if (entry == nullptr) {
      listing.listed = errno == 0;
      break;
    }
    std::string name = entry->d_name;
    if (Folded(name) == part && (!listing.match || name < *listing.match)) listing.match = name;
  }
  closedir(d);
  return listing;
}

enum class PartFound { kFound, kMissing, kUnknown };

// `part` found case-blind in the directory that `path` names, and put after it: the exact
// spelling first, its status put in `st`, else the entry FindFolded gives; kMissing, `part`
// put as it is, when none; kUnknown when only a listing could tell and the directory cannot
// be listed. `st` is left zeroed unless the exact spelling was found.
PartFound AppendFound(std::string& path, const std::string& part, struct stat& st) {
  const std::size_t dir_length = path.size();
  path += '/';
  path += part;
  st = {};
  if (lstat(path.c_str(), &st) == 0) return PartFound::kFound;
  st = {};
  const Listing listing = FindFolded(dir_length == 0 ? "/" : path.substr(0, dir_length), part);
  if (!listing.listed) return PartFound::kUnknown;
  if (!listing.match) return PartFound::kMissing;
  path.resize(dir_length + 1);
  path += *listing.match;
  return PartFound::kFound;
}

int OpenFlags(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY;
    case Access::kWrite:
      return O_WRONLY;
    case Access::kReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

// A name that stands for neither a file nor a directory: a device, FIFO, socket or the like.
// Such a name is refused before it is opened, since opening one may block or change it.
bool IsSpecialFile(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

bool NamesSpecialFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && IsSpecialFile(st);
}

// Write access to a regular file without its owner's write bit is refused, also for root.
bool RefusedByMode(const struct stat& st, Access access) {
  if (S_ISDIR(st.st_mode)) return true;
  return access != Access::kRead && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool NamesReadOnlyFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && RefusedByMode(st, Access::kWrite);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool CurrentDirectory(std::string& into) override {
    std::array<char, PATH_MAX> buffer;  // filled by getcwd
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return false;
    into.assign(buffer.data());
    return true;
  }

  // Below a missing part nothing is looked for: the name leads nowhere whatever follows.
  ResolvedPath HostPath(const FullName& name) override {
    looked_up_.reset();
    std::string path;
    bool found_so_far = true;
    struct stat st {};
    for (const auto& part : name.parts) {
      st = {};
      if (!part.from_current_directory && found_so_far) {
        const PartFound found = AppendFound(path, part.text, st);
        if (found == PartFound::kUnknown) return {{}, HostError::kAccessDenied};
        found_so_far = found == PartFound::kFound;
      } else {
        path += '/';
        path += part.text;
      }
    }
    if (S_ISREG(st.st_mode)) looked_up_ = LookedUp{path, st};
    return {path.empty() ? "/" : path, HostError::kNone};
  }

  bool Identify(const std::string& host_path, FileIdentity& identity) override {
    if (looked_up_ && looked_up_->path == host_path) {
      identity = {looked_up_->st.st_dev, looked_up_->st.st_ino};
      return true;
    }
    struct stat st {};
    if (stat(host_path.c_str(), &st) != 0) return false;
    identity = {st.st_dev, st.st_ino};
    return true;
  }

  bool ReachesEntry(const std::string& host_path, const std::string& entry) override {
    return platform::ReachesEntry(host_path, entry);
  }

  OpenedFile Open(const std::string& host_path, Access access) override {
    const bool regular = looked_up_ && looked_up_->path == host_path;
    looked_up_.reset();
    if (!regular && NamesSpecialFile(host_path)) return {-1, HostError::kNotAFile, {}};
    // Non-blocking, so a special file put in the name's place meanwhile cannot hold the open
    // up; for a regular file the flag changes nothing.
    const int fd = open(host_path.c_str(), OpenFlags(access) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      const HostError error = FromErrno(errno);
      if (error == HostError::kFileMissing) return {-1, MissingClass(host_path), {}};
      // A read-only file is refused write access whatever medium holds it.
      if (error == HostError::kWriteProtected && NamesReadOnlyFile(host_path)) {
        return {-1, HostError::kAccessDenied, {}};
      }
      return {-1, error, {}};
    }
    // One look at the open file answers every question about it: what it is, its mode, its
    // locks and its identity.
    struct stat st {};
    if (fstat(fd, &st) != 0) return {fd, HostError::kNone, {}};
    if (IsSpecialFile(st)) return CloseWith(fd, HostError::kNotAFile);
    if (RefusedByMode(st, access)) return CloseWith(fd, HostError::kAccessDenied);
    if (LockedByAnother(fd)) return CloseWith(fd, HostError::kLockViolation);
    return {fd, HostError::kNone, {st.st_dev, st.st_ino}};
  }

  HostError Create(const std::string& host_path) override {
    looked_up_.reset();
    const int fd = open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      return errno == EEXIST ? HostError::kNone : CreateClass(errno);
    }
    return close(fd) == 0 ? HostError::kNone : FromErrno(errno);
  }

  HostError CreateRefusal(const std::string& host_path) override {
    looked_up_.reset();
    return platform::CreateRefusal(host_path);
  }

  HostError RemovalRefusal(const std::string& host_path) override {
    return platform::RemovalRefusal(host_path);
  }

  bool HandlesFree(int count) override {
    std::vector<int> held;
    bool free = true;
    while (free && std::cmp_less(held.size(), count)) {
      const int fd = open("/", O_PATH | O_CLOEXEC);
      if (fd >= 0) {
        held.push_back(fd);
      } else {
        free = errno != EMFILE && errno != ENFILE;
      }
    }
    for (const int fd : held) close(fd);
    return free;
  }

  IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
      if (n >= 0) return {static_cast<std::size_t>(n), HostError::kNone};
      if (errno != EINTR) return {0, ReadClass(errno)};
    }
  }

  IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {done, ReadWriteClass(errno)};
      if (n == 0) return {done, HostError::kDiskFull};
      done += static_cast<std::size_t>(n);
    }
    return {done, HostError::kNone};
  }

  HostError Truncate(int fd, std::uint64_t length) override {
    return ftruncate(fd, static_cast<off_t>(length)) == 0 ? HostError::kNone
                                                          : ReadWriteClass(errno);
  }

  std::uint64_t Size(int fd) override {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }

  void FlushFiles(std::span<const std::string> host_paths) override {
    platform::FlushFiles(host_paths);
  }

  HostError Close(int fd) override {
    return close(fd) == 0 || errno == EINTR ? HostError::kNone : ReadWriteClass(errno);
  }

 private:
  // The entry that the last host path ended in, when its lookup found a regular file under
  // its exact spelling, and that lookup's status: the open that follows asks at once whether
  // the name is a special file and which file it is, and this answers both. Any open,
  // creation or removal ends it.
  struct LookedUp {
    std::string path;
    struct stat st;
  };
  std::optional<LookedUp> looked_up_;

  static OpenedFile CloseWith(int fd, HostError error) {
    close(fd);
    return {-1, error, {}};
  }
  // A transfer refused: a full disk, a write-protected medium, a device error, or access.
  static HostError ReadWriteClass(int error) {
    if (error == EIO) return HostError::kIoError;
    if (error == EBADF) return HostError::kAccessDenied;
    return FromErrno(error);
  }
};

}  // namespace

FileSystem& HostFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace purgolix::platform
