#include "support/unprivileged_run.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace purgolix::testing {
namespace fs = std::filesystem;

namespace {

bool BecomeUnprivileged() {
  return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedUser) == 0 &&
         setuid(kUnprivilegedUser) == 0;
}

// Whether the unprivileged user may run `binary`: the answer of access() in a child that has
// become that user, or the reason it may not.
std::string RefusalToRun(const std::string& binary) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    int error = 0;
    if (!BecomeUnprivileged() || access(binary.c_str(), X_OK) != 0) error = errno;
    const ssize_t written = write(pipe_ends[1], &error, sizeof error);
    _exit(written == sizeof error ? 0 : 1);
  }
  close(pipe_ends[1]);
  int error = 0;
  const ssize_t got = read(pipe_ends[0], &error, sizeof error);
  close(pipe_ends[0]);
  waitpid(pid, nullptr, 0);
  if (got != sizeof error) return "the check as user 65534 gave no answer";
  if (error == 0) return {};
  return "user 65534 cannot run a copy of the binary in " +
         fs::path(binary).parent_path().string() + " (" + std::strerror(error) +
         "): a folder above it is closed to other users, or its file system runs no programs";
}

}  // namespace

void GiveToUnprivilegedUser(const fs::path& dir) {
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(dir.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ASSERT_EQ(chown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  }
}

UnprivilegedBinary::UnprivilegedBinary() : binary_(PURGOLIX_BINARY) {
  if (geteuid() != 0) return;
  // rwxr-xr-x: the folder and the copy, for anyone to enter, read and run.
  const fs::perms open_to_all = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
  const fs::path copy = home_.path() / "purgolix";
  std::error_code error;
  fs::copy_file(PURGOLIX_BINARY, copy, error);
  if (!error) fs::permissions(home_.path(), open_to_all, error);
  if (!error) fs::permissions(copy, open_to_all, error);
  if (error) {
    refusal_ = "no copy of the binary in " + home_.path().string() + ": " + error.message();
    return;
  }
  binary_ = copy.string();
  refusal_ = RefusalToRun(binary_);
}

RunResult UnprivilegedBinary::RunIn(const fs::path& dir, std::string_view input) const {
  const bool root = geteuid() == 0;
  return RunPurgolixEntered(
      [&] {
        if (chdir(dir.c_str()) != 0) return false;
        return !root || BecomeUnprivileged();
      },
      input, binary_);
}

}  // namespace purgolix::testing
