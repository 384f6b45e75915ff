// The whole life of one run: the mode choice, the configuration, the screening steps in
// their fixed order, and the outcome message. Returns when the run is to end.
#pragma once

#include <string_view>

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

// The version the banners show.
inline constexpr std::string_view kVersionText = "1.10";

// The three messages that end a run which could not screen.
inline constexpr std::string_view kCorruptConfigMessage =
    "Config File PURGOLIX.CFG is Corrupt or Invalid!";
inline constexpr std::string_view kFileNotFoundMessage = "File Not Found! Try Again...";
inline constexpr std::string_view kCreateWordListMessage = "Please Create BADWORDS.CTL";

// A check goes the run's way with the run's steps, but in place of the two steps that
// change a file it stops where they would begin: the setup dialogue is not started, and the
// replacement makes only the tests it makes before it changes anything (CheckReplacement).
enum class RunMode { kRun, kCheck };

// The road a run took when no failure ended it.
enum class Road { kSetup, kCorruptConfig, kNoFileToProcess, kNoWordList, kClean, kReplaced };

Road RunDriver(io::Runtime& runtime, RunState& state, RunMode mode);

inline void RunDriver(io::Runtime& runtime) {
  RunState state;
  RunDriver(runtime, state, RunMode::kRun);
}

}  // namespace purgolix::screening
