// The first-run mode: asks for the two file names and writes the configuration file.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

void SetupDialogue(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
