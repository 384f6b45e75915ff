// A scratch directory that a child run takes as its root, in a mount namespace of its own:
// whatever the run does to "/" happens there, never to the machine's own root.
#pragma once

#include <filesystem>
#include <string>

#include "support/run_binary.hpp"

namespace purgolix::testing {

class JailRoot {
 public:
  JailRoot();

  // Why the machine does not allow one (not root, no mount namespace); empty when it does.
  const std::string& refusal() const { return refusal_; }
  // The jail's "/" as the test sees it.
  const std::filesystem::path& path() const { return root_.path(); }
  // Where the binary lies inside the jail.
  static std::string Binary() { return "/purgolix"; }

  // In the forked child: a private mount namespace in which the binary and the host's /usr
  // (read-only, for a binary that loads libraries) and /proc appear inside the jail, then
  // the jail made the root and "/" the working directory. False when a step is refused.
  bool Enter() const;

 private:
  ScratchDir root_;
  std::string refusal_;
};

// A chain of directories deeper than the host's path limit, made and removed a level at a
// time (no path to it may be named whole).
class DeepDirectory {
 public:
  // Under `base`: "deep", then levels of 255-character names until the chain is longer
  // than `length` characters.
  DeepDirectory(const std::filesystem::path& base, std::size_t length);
  ~DeepDirectory();
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // Changes into the deepest level, starting from `base` as seen now (a child may see it at
  // another path). False when a step is refused.
  bool Enter(const std::filesystem::path& base_now) const;
  // Whether the deepest level holds no entry.
  bool DeepestIsEmpty() const;

 private:
  std::filesystem::path base_;
  std::string level_;
  int levels_ = 0;
};

}  // namespace purgolix::testing
