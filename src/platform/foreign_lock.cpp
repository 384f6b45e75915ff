#include "platform/foreign_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace purgolix::platform {
namespace {

// One line of /proc/locks ("3: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"): whether it
// is a granted whole-file lock on the file `st` describes. Waiters ("3: -> FLOCK ...") hold
// nothing yet.
bool IsFlockOn(const char* line, const struct stat& st) {
  char kind[16];
  unsigned major_number = 0;
  unsigned minor_number = 0;
  unsigned long long inode = 0;
  if (std::sscanf(line, "%*d: %15s %*s %*s %*d %x:%x:%llu", kind, &major_number, &minor_number,
                  &inode) != 4) {
    return false;
  }
  return std::strcmp(kind, "FLOCK") == 0 && inode == st.st_ino &&
         makedev(major_number, minor_number) == st.st_dev;
}

// flock locks cannot be asked for on a handle without trying to take one; the kernel's table
// of locks lists them. Without that table (no /proc) none can be seen.
bool FlockHeld(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  std::FILE* table = std::fopen("/proc/locks", "re");
  if (table == nullptr) return false;
  char line[256];
  bool held = false;
  while (!held && std::fgets(line, sizeof line, table) != nullptr) held = IsFlockOn(line, st);
  std::fclose(table);
  return held;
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

bool LockedByAnother(int fd) { return RecordLocked(fd) || FlockHeld(fd); }

}  // namespace purgolix::platform
