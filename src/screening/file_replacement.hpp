// On a hit: the file to process becomes an exact copy of the replacement file.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

void ReplaceFile(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
