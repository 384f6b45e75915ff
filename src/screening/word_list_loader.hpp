// The bad words, one a line: counted in a first pass, stored in a second.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

void LoadBadWordList(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
