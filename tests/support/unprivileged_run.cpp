/*
 * Lets a root test process run the binary as user 65534, while an ordinary user's process runs it
 * as itself. Under root the binary is first copied to a scratch directory, and a forked probe then
 * tells whether that user may execute the copy. The copy's path and the probe's answer are
 * computed once per process and shared by later calls.
 */
#include "support/unprivileged_run.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace purgolix::testing {
namespace {

// Whether the unprivileged user may run `binary`: access() in a child that has become that
// user; the reason when it may not.
std::string RefusalToRun(const std::string& binary) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    int error = 0;
    // Groups and group id go first, since setuid gives up the right to change them. The chain
    // stops at the first failure, so errno belongs to that call.
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUser) != 0 ||
        setuid(kUnprivilegedUser) != 0 || access(binary.c_str(), X_OK) != 0) {
      error = errno;
    }
    const ssize_t written = write(pipe_ends[1], &error, sizeof error);
    // _exit skips static destructors, which in this child would delete the scratch directory
    // holding the copy.
    _exit(written == sizeof error ? 0 : 1);
  }
  // If the parent kept its write end open, read would block forever should the child die without
  // answering.
  close(pipe_ends[1]);
  int error = 0;
  const ssize_t got = read(pipe_ends[0], &error, sizeof error);
  close(pipe_ends[0]);
  waitpid(pid, nullptr, 0);
  if (got != sizeof error) return "the check as user 65534 gave no answer";
  if (error == 0) return {};
  return "user 65534 cannot run the copy of the binary at " + binary + " (" + std::strerror(error) +
         "): a folder above it is closed to other users, or its file system runs no programs";
}

}  // namespace

const std::string& UnprivilegedRunRefusal() {
  static const std::string refusal =
      geteuid() == 0 ? RefusalToRun(BinaryForUnprivilegedUser()) : std::string();
  return refusal;
}

void GiveToUnprivilegedUser(const std::filesystem::path& dir) {
  if (geteuid() != 0) return;
  ASSERT_EQ(chown(dir.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    ASSERT_EQ(chown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  }
}

const std::string& BinaryForUnprivilegedUser() {
  static const std::string binary = [] {
    if (geteuid() != 0) return std::string(PURGOLIX_BINARY);
    // Lives as long as the test process: removed with it at its end.
    static const ScratchDir reachable;
    const std::filesystem::path copy = reachable.path() / "purgolix";
    std::filesystem::copy_file(PURGOLIX_BINARY, copy);
    // Mode 0711: others can pass through to the copy but not list the directory.
    std::filesystem::permissions(reachable.path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_exec);
    // Readable too: a sanitised build reads its own binary to name the place of a fault.
    std::filesystem::permissions(
        copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    return copy.string();
  }();
  return binary;
}

RunResult RunUnprivilegedIn(const std::filesystem::path& dir, std::string_view input) {
  const bool root = geteuid() == 0;
  // The binary's path is an argument, so the copy is made in the parent, while it is still root.
  return RunPurgolixEntered(
      [&] {
        // Done before the user changes, so root can still enter a directory below a closed folder.
        if (chdir(dir.c_str()) != 0) return false;
        if (!root) return true;
        return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedUser) == 0 &&
               setuid(kUnprivilegedUser) == 0;
      },
      input, BinaryForUnprivilegedUser());
}

}  // namespace purgolix::testing
