#include "platform/foreign_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purgolix::platform {
namespace {

// The blank-separated fields of one line.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    at = std::min(line.find_first_of(" \t", start), line.size());
    fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

// The number at the start of `text` in this base, and the rest after it.
template <typename Number>
std::optional<Number> TakeNumber(std::string_view& text, int base) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// One line of /proc/locks ("3: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"): the device
// of a granted whole-file lock on inode `inode`. Waiters ("3: -> FLOCK ...") hold nothing.
std::optional<dev_t> FlockDevice(std::string_view line, ino_t inode) {
  if (line.find("FLOCK") == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 6 || fields[1] != "FLOCK") return std::nullopt;
  std::string_view file = fields[5];  // major:minor:inode, the device numbers in hex
  const auto major_number = TakeNumber<unsigned>(file, 16);
  if (!major_number || !file.starts_with(':')) return std::nullopt;
  file.remove_prefix(1);
  const auto minor_number = TakeNumber<unsigned>(file, 16);
  if (!minor_number || !file.starts_with(':')) return std::nullopt;
  file.remove_prefix(1);
  const auto locked_inode = TakeNumber<unsigned long long>(file, 10);
  if (!locked_inode || *locked_inode != inode) return std::nullopt;
  return makedev(*major_number, *minor_number);
}

// The whole of a file of the kernel's, read with no buffering of its own; empty when it
// cannot be read.
std::string KernelFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  std::array<char, 4096> chunk;  // read into, never read before
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

// The devices of the whole-file locks on inode `inode` of any file system.
std::vector<dev_t> FlockDevices(ino_t inode) {
  std::vector<dev_t> devices;
  const std::string table = KernelFile("/proc/locks");
  std::string_view rest = table;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (const auto device = FlockDevice(rest.substr(0, end), inode)) devices.push_back(*device);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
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
bool FlockHeld(int fd, const struct stat& st) {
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

bool LockedByAnother(int fd, const struct stat& st) {
  return RecordLocked(fd) || FlockHeld(fd, st);
}

}  // namespace purgolix::platform
