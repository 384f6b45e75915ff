#include "platform/files/foreign_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace purgolix::platform {
namespace {

using std::chrono::milliseconds;

// How long a refusal of the try must last before it is another program's lock. Another
// run holds its try for two system calls; on a loaded machine it may lose the processor
// between them for a scheduler slice, a few milliseconds. 50 ms is far above that and still
// nothing beside a user's wait for the report.
constexpr milliseconds kLastingRefusal{50};
constexpr milliseconds kFirstPause{1};
constexpr milliseconds kLongestPause{8};

enum class Try { kTaken, kRefused, kUnknown };

// An exclusive lock tried without waiting, and given back at once when it was granted: a
// shared lock refuses it as well as an exclusive one.
Try TryWholeFileLock(int fd) {
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    flock(fd, LOCK_UN);
    return Try::kTaken;
  }
  // A file system without whole-file locks (or one that maps them onto record locks, which
  // were asked for already) shows none.
  return errno == EWOULDBLOCK ? Try::kRefused : Try::kUnknown;
}

bool WholeFileLocked(int fd) {
  if (TryWholeFileLock(fd) != Try::kRefused) return false;
  const auto until = std::chrono::steady_clock::now() + kLastingRefusal;
  milliseconds pause = kFirstPause;
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(pause);
    if (TryWholeFileLock(fd) != Try::kRefused) return false;
    pause = std::min(pause * 2, kLongestPause);
  }
  return true;
}

}  // namespace

bool RecordLocked(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // Asked for this open file description, every holder's lock counts, traditional or per
  // open file; kernels before 3.15 know only the traditional question.
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) {
    if (errno != EINVAL) return false;
    probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &probe) != 0) return false;
  }
  return probe.l_type != F_UNLCK;
}

bool LockedByAnother(int fd) { return RecordLocked(fd) || WholeFileLocked(fd); }

}  // namespace purgolix::platform
