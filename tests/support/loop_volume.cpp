/*
 * The constructor makes a sparse image, formats it and mounts it, and stops at the first refused
 * step with the reason kept as text. The destructor unmounts before the scratch directory holding
 * both image and mount point is removed.
 */
#include "support/loop_volume.hpp"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace purgolix::testing {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t kImageBytes = 256U << 20;  // sparse; above every mkfs's least

// Runs a program with its output discarded; true when it exits with status 0.
bool Succeeds(std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit, unlike exit, does not flush stdio buffers copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

LoopVolume::LoopVolume(const std::string& type) : mount_point_(scratch_.path() / "VOLUME") {
  if (geteuid() != 0) {
    refusal_ = "not running as root: a loop device cannot be mounted";
    return;
  }
  const fs::path image = scratch_.path() / "image";
  fs::create_directory(mount_point_);
  { std::ofstream touch(image); }
  fs::resize_file(image, kImageBytes);
  if (!Succeeds({"mkfs." + type, "-q", image.string()})) {
    refusal_ = "mkfs." + type + " is not installed or failed";
    return;
  }
  if (!Succeeds({"mount", "-t", type, "-o", "loop", image.string(), mount_point_.string()})) {
    refusal_ = "mount of a " + type + " image through a loop device refused";
    return;
  }
  mounted_ = true;
}

LoopVolume::~LoopVolume() {
  // A plain unmount fails while something still uses the volume; the lazy one detaches it at once.
  // scratch_ is destroyed after this body, so its recursive removal should meet a bare mount
  // point.
  if (mounted_ && umount2(mount_point_.c_str(), 0) != 0) umount2(mount_point_.c_str(), MNT_DETACH);
}

}  // namespace purgolix::testing
