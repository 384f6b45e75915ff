// A file system of a given type made in an image file and mounted through a loop device for
// the length of one test: faults that depend on the file system (how it numbers devices)
// shown on the real one.
#pragma once

#include <filesystem>
#include <string>

#include "support/run_binary.hpp"

namespace purgolix::testing {

class LoopVolume {
 public:
  // `type` names the mkfs program (mkfs.<type>) and the mount's type. Check refusal().
  explicit LoopVolume(const std::string& type);
  ~LoopVolume();
  LoopVolume(const LoopVolume&) = delete;
  LoopVolume& operator=(const LoopVolume&) = delete;

  // Why the machine did not allow it (not root, no mkfs program, mount refused); empty when
  // mounted.
  const std::string& refusal() const { return refusal_; }
  const std::filesystem::path& path() const { return mount_point_; }

 private:
  ScratchDir scratch_;
  std::filesystem::path mount_point_;
  std::string refusal_;
  bool mounted_ = false;
};

}  // namespace purgolix::testing
