/*
 * Builds an strace command line around the binary and hands it to RunPurgolixEntered, whose
 * callback sets up the forked child's environment and directory.
 */
#include "support/strace_run.hpp"

#include <stdlib.h>
#include <unistd.h>

namespace purgolix::testing {

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

}  // namespace

std::optional<RunResult> RunPurgolixStraced(const std::filesystem::path& dir,
                                            const std::vector<std::string>& options) {
  if (access(kStrace, X_OK) != 0) return std::nullopt;
  // strace takes the first non-option word as the program to run, so the caller's options must
  // precede the binary.
  std::vector<std::string> args{"-qq", "-o", "/dev/null"};
  args.insert(args.end(), options.begin(), options.end());
  args.emplace_back(PURGOLIX_BINARY);
  return RunPurgolixEntered(
      [&dir] {
        // The leak check of a sanitised build refuses to run under a tracer.
        const char* asan = getenv("ASAN_OPTIONS");
        // A later setting wins, and earlier ones are kept: "a=1" becomes "a=1:detect_leaks=0".
        const std::string with = std::string(asan == nullptr ? "" : asan) + ":detect_leaks=0";
        return setenv("ASAN_OPTIONS", with.c_str(), 1) == 0 && chdir(dir.c_str()) == 0;
      },
      {}, kStrace, args);
}

}  // namespace purgolix::testing
