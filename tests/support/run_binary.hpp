// Runs the purgolix binary in a scratch directory with standard input and output redirected.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace purgolix::testing {

// A fresh, empty directory that is removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  std::string output;  // everything written to standard output
  int exit_status = -1;
};

// Runs the binary with `input` as its standard input (a file) and standard output to a file.
// No terminal is involved: both are redirected.
RunResult RunPurgolix(const std::filesystem::path& dir, std::string_view input = {});
// The same with these arguments after the program's name.
RunResult RunPurgolixWith(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          std::string_view input = {});

// The same run, with the child set up by `enter` instead of a change into a directory: its
// root, working directory or user. `enter` runs in the forked child right before the binary
// (at `binary`, as the child then sees it; empty: the built one) and returns false when it
// could not do its part: the run then ends with status 126 and the binary never runs.
// `args` follow the program's name.
RunResult RunPurgolixEntered(const std::function<bool()>& enter, std::string_view input = {},
                             const std::string& binary = {},
                             const std::vector<std::string>& args = {});

// The bytes of the run banner, and of the setup dialogue's, on the standard-output route.
std::string RunBannerOutput();
std::string SetupBannerOutput();

}  // namespace purgolix::testing
