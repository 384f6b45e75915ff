// The file to process as one text: every line followed by one space.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

void LoadScanText(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
