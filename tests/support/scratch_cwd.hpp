// Moves the test process into a directory, or a fresh scratch one, for the length of a test.
#pragma once

#include <unistd.h>

#include <filesystem>

#include "support/scratch_dir.hpp"

namespace purgolix::testing {

// Moves into `dir` for as long as it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

class InScratchDir {
 public:
  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  InDirectory in_{dir_.path()};
};

}  // namespace purgolix::testing
