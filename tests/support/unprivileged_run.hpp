// Runs of the binary as an ordinary user. Root may read and change every file, so a test that
// runs as root gives its folder to that user and the run becomes that user; a test that runs
// as an ordinary user already is one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/run_binary.hpp"
#include "support/scratch_dir.hpp"

namespace purgolix::testing {

inline constexpr uid_t kUnprivilegedUser = 65534;

// Gives `dir` and everything below it to the unprivileged user when the test runs as root
// (a fatal test failure when it cannot).
void GiveToUnprivilegedUser(const std::filesystem::path& dir);

// The binary as the unprivileged user runs it. The build's own binary may lie in a folder
// that user cannot enter (a clone in root's private home), so a root test runs a copy in a
// scratch directory of its own, open to everyone; refusal() says why that user still cannot
// run it (the temporary folder closed to others), empty when they can.
class UnprivilegedBinary {
 public:
  UnprivilegedBinary();

  const std::string& refusal() const { return refusal_; }
  // The binary run in `dir`, as the unprivileged user when the test runs as root.
  RunResult RunIn(const std::filesystem::path& dir, std::string_view input = {}) const;

 private:
  ScratchDir home_;
  std::string binary_;
  std::string refusal_;
};

}  // namespace purgolix::testing
