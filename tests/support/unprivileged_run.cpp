#include "support/unprivileged_run.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace purgolix::testing {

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
  return RunPurgolixEntered(
      [&] {
        if (chdir(dir.c_str()) != 0) return false;
        if (!root) return true;
        return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedUser) == 0 &&
               setuid(kUnprivilegedUser) == 0;
      },
      input, BinaryForUnprivilegedUser());
}

}  // namespace purgolix::testing
