// Runs of the binary as an ordinary user. Root may read and change every file, so a test that
// runs as root gives its folder to that user and the run becomes that user; a test that runs
// as an ordinary user already is one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/run_binary.hpp"

namespace purgolix::testing {

inline constexpr uid_t kUnprivilegedUser = 65534;

// Gives `dir` and everything below it to the unprivileged user when the test runs as root
// (a fatal test failure when it cannot).
void GiveToUnprivilegedUser(const std::filesystem::path& dir);

// The binary as the unprivileged user can reach it: under root, a copy outside the build
// tree, which may lie in a folder that only root may enter.
const std::string& BinaryForUnprivilegedUser();

// The binary run in `dir`, as the unprivileged user when the test runs as root.
RunResult RunUnprivilegedIn(const std::filesystem::path& dir, std::string_view input = {});

// Why the unprivileged user cannot run BinaryForUnprivilegedUser() (the temporary folder closed
// to other users, or on a file system that runs no programs); empty when that user can, and
// for a test that is not root. A test that runs as that user skips with it.
const std::string& UnprivilegedRunRefusal();

}  // namespace purgolix::testing
