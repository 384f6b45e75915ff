// The case-blind search of the bad words in the scan text, in list order.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

// Sets state.found when a word of the list occurs in the scan text, both folded to upper
// case. The words count in list order: each word's search needs room for a moment for its
// folded copy and a folded copy of the whole scan text, so a pool too full for the copies
// ends the run with "Out of string space" at that word, unless an earlier word was found.
void SearchWordList(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
