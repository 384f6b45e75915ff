// Moves the test process into a fresh scratch directory for the length of one test.
#pragma once

#include <unistd.h>

#include <filesystem>

#include "support/scratch_dir.hpp"

namespace purgolix::testing {

class InScratchDir {
 public:
  InScratchDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InScratchDir() { std::filesystem::current_path(previous_); }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

  const ScratchDir& dir() const { return dir_; }

 private:
  ScratchDir dir_;
  std::filesystem::path previous_;
};

}  // namespace purgolix::testing
