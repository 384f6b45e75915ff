// Case-blind substring search of one bad word in the scan text.
#pragma once

#include "io/runtime.hpp"
#include "io/text.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

// Sets state.found when `word` occurs in the scan text, both folded to upper case. The scan
// text is folded in place and stays so.
void Search(RunState& state, io::Runtime& runtime, const io::Text& word);

}  // namespace purgolix::screening
