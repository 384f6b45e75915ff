#include "platform/foreign_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace purgolix::platform {
namespace {

// One line of /proc/locks ("3: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"): the device
// of a granted whole-file lock on inode `inode`. Waiters ("3: -> FLOCK ...") hold nothing.
std::optional<dev_t> FlockDevice(const char* line, ino_t inode) {
  char kind[16];
  unsigned major_number = 0;
  unsigned minor_number = 0;
  unsigned long long locked_inode = 0;
  if (std::sscanf(line, "%*d: %15s %*s %*s %*d %x:%x:%llu", kind, &major_number, &minor_number,
                  &locked_inode) != 4 ||
      std::strcmp(kind, "FLOCK") != 0 || locked_inode != inode) {
    return std::nullopt;
  }
  return makedev(major_number, minor_number);
}

// The devices of the whole-file locks on inode `inode` of any file system.
std::vector<dev_t> FlockDevices(ino_t inode) {
  std::vector<dev_t> devices;
  std::FILE* table = std::fopen("/proc/locks", "re");
  if (table == nullptr) return devices;
  char line[256];
  while (std::fgets(line, sizeof line, table) != nullptr) {
    if (const auto device = FlockDevice(line, inode)) devices.push_back(*device);
  }
  std::fclose(table);
  return devices;
}

// The first number after `key` in the file `path`, from a line that starts with `key`.
std::optional<unsigned long> NumberAfter(const std::string& path, const char* key) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return std::nullopt;
  char line[512];
  std::optional<unsigned long> number;
  const std::size_t key_length = std::strlen(key);
  while (!number && std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, key, key_length) == 0)
      number = std::strtoul(line + key_length, nullptr, 10);
  }
  std::fclose(file);
  return number;
}

// The lock table names a file system by its superblock's device, which is not always the
// file's st_dev (a btrfs subvolume has a device of its own): the mount that holds `fd`
// tells it.
std::optional<dev_t> SuperblockDevice(int fd) {
  const auto mount_id = NumberAfter("/proc/self/fdinfo/" + std::to_string(fd), "mnt_id:");
  if (!mount_id) return std::nullopt;
  std::FILE* mounts = std::fopen("/proc/self/mountinfo", "re");
  if (mounts == nullptr) return std::nullopt;
  char line[4096];
  std::optional<dev_t> device;
  while (!device && std::fgets(line, sizeof line, mounts) != nullptr) {
    unsigned long id = 0;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    if (std::sscanf(line, "%lu %*u %u:%u", &id, &major_number, &minor_number) == 3 &&
        id == *mount_id) {
      device = makedev(major_number, minor_number);
    }
  }
  std::fclose(mounts);
  return device;
}

// flock locks cannot be asked for on a handle without trying to take one; the kernel's table
// of locks lists them. Without that table (no /proc) none can be seen.
bool FlockHeld(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const std::vector<dev_t> devices = FlockDevices(st.st_ino);
  if (devices.empty()) return false;
  const auto on = [&devices](dev_t device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  };
  if (on(st.st_dev)) return true;
  const auto superblock = SuperblockDevice(fd);
  return superblock && on(*superblock);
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
