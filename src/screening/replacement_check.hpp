// The replacement of a check: what replacing the file to process would meet before it
// changes anything, found with nothing changed.
#pragma once

#include "io/runtime.hpp"
#include "screening/run_state.hpp"

namespace purgolix::screening {

// Raises what the replacement would fail with: the test that the file to process can be
// removed where it lies, then the open of the replacement file, the new file beside the file
// to process, the room both take in the pool, the replacement file read to its end and room
// on the disk for the copy. Creates, copies and flushes nothing.
void CheckReplacement(RunState& state, io::Runtime& runtime);

}  // namespace purgolix::screening
