// The whole life of one run: the mode choice, the configuration, the screening steps in
// their fixed order, and the outcome message. Returns when the run is to end.
#pragma once

#include "io/runtime.hpp"

namespace purgolix::screening {

void RunDriver(io::Runtime& runtime);

}  // namespace purgolix::screening
