/*
 * Builds real disk and lock conditions through Linux system calls and undoes them in destructors.
 * The constructors do not report a failure by throwing on a refused mount or lock: they leave a
 * reason or a false flag, which the test must check before it relies on the condition. A directory
 * check takes one snapshot before the run and compares it with a second one taken afterwards. The
 * lock lives in a forked child, and two pipes order its life: one reports that the lock is held,
 * the other tells the child to end.
 */
#include "support/fault_fixtures.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace purgolix::testing {
namespace fs = std::filesystem;

// ---- TmpfsDir ----

TmpfsDir::TmpfsDir(const std::string& options)
    : disk_(scratch_.path() / "DISK"), options_(options) {
  fs::create_directory(disk_);
  // An early return leaves mounted_ false, so the destructor will not unmount; DISK is then still
  // an ordinary folder.
  if (geteuid() != 0) {
    refusal_ = "not running as root: a tmpfs cannot be mounted";
    return;
  }
  if (mount("purgolix-test", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) != 0) {
    refusal_ = std::string("mount of a tmpfs refused: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

TmpfsDir::~TmpfsDir() {
  if (!mounted_) return;
  // A plain unmount fails while something in the tmpfs is still open; the lazy detach then takes
  // it out of the tree at once. This runs before scratch_ is destroyed, since members go after the
  // destructor's body.
  if (umount2(disk_.c_str(), 0) != 0) umount2(disk_.c_str(), MNT_DETACH);
}

void TmpfsDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(disk_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TmpfsDir::Read(const std::string& name) const {
  std::ifstream in(disk_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TmpfsDir::MakeReadOnly() {
  // A remount replaces the mount's flags, so nosuid and nodev are given again. It is refused while
  // a file there is open for writing.
  if (mount(nullptr, disk_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
            options_.c_str()) != 0) {
    refusal_ = std::string("read-only remount refused: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void TmpfsDir::FillUp(const std::string& filler_name) const {
  const int fd =
      open((disk_ / filler_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  // A short write still counts as progress; only 0 or an error ends the loop. With "size=256k" at
  // most 64 whole blocks fit.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // What is left is less than a block: take it byte by byte.
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

// ---- DirSnapshot ----

namespace {

// One integer per time keeps the comparison exact: 2 s and 5 ns become 2000000005.
long long Nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

DirSnapshot::DirSnapshot(const fs::path& dir) {
  for (const auto& item : fs::directory_iterator(dir)) {
    struct stat st {};
    // lstat records a symbolic link itself, not its target. An entry that cannot be examined is
    // left out.
    if (lstat(item.path().c_str(), &st) != 0) continue;
    Entry e;
    e.inode = st.st_ino;
    e.mode = st.st_mode;
    e.size = st.st_size;
    e.mtime_ns = Nanoseconds(st.st_mtim);
    e.ctime_ns = Nanoseconds(st.st_ctim);
    // Only regular files are opened, as opening a FIFO could block. Above 1048576 bytes a change
    // shows only in inode, mode, size or times. Access time is not recorded, so this reading
    // cannot make two snapshots differ.
    if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
      std::ifstream in(item.path(), std::ios::binary);
      e.bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    entries_[item.path().filename().string()] = std::move(e);
  }
}

std::string DirSnapshot::Describe() const {
  std::ostringstream out;
  for (const auto& [name, e] : entries_) {
    // The mode holds the file type too: a regular file with 0644 prints as 100644. std::oct stays
    // in force until std::dec resets it.
    out << "  " << name << " inode " << e.inode << " mode " << std::oct << e.mode << std::dec
        << " size " << e.size << " mtime " << e.mtime_ns << " ctime " << e.ctime_ns
        << (e.bytes ? "" : " (bytes not compared)") << "\n";
  }
  return out.str();
}

bool HasTemporaryFile(const fs::path& dir) {
  for (const auto& item : fs::directory_iterator(dir)) {
    if (item.path().filename().string().rfind(".PURGOLIX.", 0) == 0) return true;
  }
  return false;
}

// ---- LockHolder ----

namespace {

// Each kind is requested without waiting, so a conflicting lock yields false instead of a hang.
bool TakeLock(int fd, LockKind kind) {
  switch (kind) {
    case LockKind::kFlockExclusive:
      return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case LockKind::kFlockShared:
      return flock(fd, LOCK_SH | LOCK_NB) == 0;
    case LockKind::kFcntlWrite:
    case LockKind::kFcntlRead:
    case LockKind::kOfdWrite:
    case LockKind::kOfdRead: {
      const bool ofd = kind == LockKind::kOfdWrite || kind == LockKind::kOfdRead;
      // Zeroed fields matter: start 0 with length 0 covers the whole file however it grows, and
      // the OFD commands demand l_pid 0.
      struct flock lock {};
      lock.l_type =
          kind == LockKind::kFcntlWrite || kind == LockKind::kOfdWrite ? F_WRLCK : F_RDLCK;
      lock.l_whence = SEEK_SET;
      return fcntl(fd, ofd ? F_OFD_SETLK : F_SETLK, &lock) == 0;
    }
  }
  return false;
}

}  // namespace

LockHolder::LockHolder(const fs::path& file, LockKind kind) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // The child must drop its own copy of the write end, or its read below would never see end of
    // file.
    close(release[1]);
    // Opened for both directions because an fcntl write lock needs a writable descriptor and a
    // read lock a readable one.
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    const char answer = (fd >= 0 && TakeLock(fd, kind)) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char ignored;
    while (read(release[0], &ignored, 1) > 0) {
    }
    _exit(0);  // the lock goes with the process
  }
  // With this copy closed, a child that dies without answering gives end of file here, and
  // holding_ becomes false.
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  char answer = 'n';
  holding_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // Closing comes before waiting: the child ends only at end of file, so the reverse order would
  // deadlock. After waitpid the lock is gone.
  if (release_fd_ >= 0) close(release_fd_);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

::testing::AssertionResult Unchanged(const DirSnapshot& before, const fs::path& dir) {
  const DirSnapshot after(dir);
  if (after == before) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "files changed; before:\n"
                                       << before.Describe() << "after:\n"
                                       << after.Describe();
}

}  // namespace purgolix::testing
