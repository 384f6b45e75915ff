// What a check tells: the outcome a run would have, in LF lines for people and scripts, the
// warnings about what the run read, and the exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/failure.hpp"
#include "screening/hit_place.hpp"
#include "screening/run_driver.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckWouldReplace = 1;
inline constexpr int kCheckNotScreened = 2;

// What the check found besides the run state it leaves.
struct CheckFindings {
  std::optional<Road> road;  // empty when a failure ended the run
  int failure_number = 0;
  std::optional<io::HostCause> cause;
  std::string reason;              // the host's own words for the cause
  std::optional<FilePlace> place;  // of the word found, in the file to process
  // The host's current directory, for the name rules; nothing when it cannot be named.
  std::optional<std::string> current_directory;
};

struct CheckReport {
  std::string text;
  int exit_status = kCheckNotScreened;
};

CheckReport ReportCheck(const RunState& state, const CheckFindings& findings);

// Bytes as they may stand in a line on a terminal: in double quotes, printable ASCII as it
// is, `"` and `\` led by a backslash, every other byte as \xNN.
std::string Quoted(std::string_view bytes);

}  // namespace purgolix::screening
