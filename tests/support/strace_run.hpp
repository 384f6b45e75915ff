// Runs the binary under strace, for faults that strace injects into chosen system calls
// (`-e inject=fchmod:error=EIO`, ...): the host's own refusals, made on purpose.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace purgolix::testing {

// The binary run in `dir` as RunPurgolix runs it, under strace with `options` (its trace
// output dropped); nothing when strace is not installed.
std::optional<RunResult> RunPurgolixStraced(const std::filesystem::path& dir,
                                            const std::vector<std::string>& options);

}  // namespace purgolix::testing
