/*
 * Prepares a root directory for a child run, and a directory chain too long to be named by one
 * path. The jail is built in two stages: the constructor creates empty mount points in the test
 * process, and Enter, called in a forked child, mounts over them and changes root. The constructor
 * tries Enter once in a throwaway child to learn whether the machine permits it. The chain is
 * handled through directory descriptors or single chdir steps, so each call names only a short
 * path.
 */
#include "support/jail.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string_view>

namespace purgolix::testing {
namespace fs = std::filesystem;
namespace {

// The host's top-level folders that a dynamically linked binary may load from: a link is
// copied into the jail, a real folder is bound there.
constexpr std::array<std::string_view, 6> kSystemFolders{"usr", "bin",   "sbin",
                                                         "lib", "lib32", "lib64"};

// Two calls are needed because the kernel ignores the read-only flag when a bind mount is made; it
// takes effect only in a remount of that bind.
bool BindReadOnly(const fs::path& from, const fs::path& onto) {
  return mount(from.c_str(), onto.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
         mount(nullptr, onto.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Whether a forked child can enter the jail at all.
bool ChildCanEnter(const JailRoot& jail) {
  // Enter changes the namespace and root of its caller, so the trial runs in a child; its mounts
  // vanish when it exits.
  const pid_t pid = fork();
  if (pid == 0) _exit(jail.Enter() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

JailRoot::JailRoot() {
  if (geteuid() != 0) {
    refusal_ = "not running as root: no mount namespace or chroot for the run";
    return;
  }
  for (const std::string_view name : kSystemFolders) {
    const fs::path host = fs::path("/") / name;
    std::error_code error;
    if (fs::is_symlink(host, error)) {
      fs::create_symlink(fs::read_symlink(host), path() / name);
    } else if (fs::is_directory(host, error)) {
      fs::create_directory(path() / name);
    }
  }
  fs::create_directory(path() / "proc");
  // A file can be bound only onto an existing file, so an empty one marks the binary's place.
  std::ofstream(path() / Binary().substr(1)).close();
  if (!ChildCanEnter(*this)) refusal_ = "a mount namespace or chroot was refused";
}

bool JailRoot::Enter() const {
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Mounts must be private before the first bind, or they could propagate back to the host's
  // namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const std::string_view name : kSystemFolders) {
    const fs::path inside = path() / name;
    std::error_code error;
    // Links need no mount: after chroot they resolve inside the jail, to a folder bound there.
    if (fs::is_symlink(inside, error) || !fs::exists(inside, error)) continue;
    if (!BindReadOnly(fs::path("/") / name, inside)) return false;
  }
  if (!BindReadOnly("/proc", path() / "proc")) return false;
  if (!BindReadOnly(PURGOLIX_BINARY, path() / Binary().substr(1))) return false;
  // The binds come first because their sources are host paths, unreachable after chroot. The chdir
  // follows since chroot leaves the working directory outside the jail.
  return chroot(path().c_str()) == 0 && chdir("/") == 0;
}

// ---- DeepDirectory ----

DeepDirectory::DeepDirectory(const fs::path& base, std::size_t length)
    : base_(base), level_(255, 'd') {
  fs::create_directory(base_ / "deep");
  int fd = open((base_ / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Each level adds 256 characters, a slash and a 255-character name. For length 4096 the loop
  // runs with reached at 0, 256 and so on to 4096: 17 levels, 4352 characters.
  for (std::size_t reached = 0; fd >= 0 && reached <= length; reached += 1 + level_.size()) {
    if (mkdirat(fd, level_.c_str(), 0755) != 0) break;
    const int next = openat(fd, level_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    // Counted even if opening the new level failed, since it exists and the destructor must remove
    // it.
    ++levels_;
  }
  if (fd >= 0) close(fd);
}

DeepDirectory::~DeepDirectory() {
  // Down to the deepest level's parent, then up again, removing one level at each step.
  for (int depth = levels_; depth > 0; --depth) {
    int fd = open((base_ / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // For depth 3 this opens two levels and the third is removed from there; the next round opens
    // one. "deep" itself stays in base_.
    for (int i = 1; fd >= 0 && i < depth; ++i) {
      const int next = openat(fd, level_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
    }
    if (fd < 0) return;
    unlinkat(fd, level_.c_str(), AT_REMOVEDIR);
    close(fd);
  }
}

// Moves the whole process's working directory; after a failure it stays at the level reached.
bool DeepDirectory::Enter(const fs::path& base_now) const {
  if (chdir((base_now / "deep").c_str()) != 0) return false;
  for (int i = 0; i < levels_; ++i) {
    if (chdir(level_.c_str()) != 0) return false;
  }
  return true;
}

bool DeepDirectory::DeepestIsEmpty() const {
  int fd = open((base_ / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; fd >= 0 && i < levels_; ++i) {
    const int next = openat(fd, level_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  // On success the stream owns fd and closedir closes it; on failure fd must be closed here.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  std::size_t entries = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") ++entries;
  }
  closedir(dir);
  return entries == 0;
}

}  // namespace purgolix::testing
