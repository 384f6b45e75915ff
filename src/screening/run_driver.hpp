// The whole life of one run: the mode choice, the configuration, the screening steps in
// their fixed order, and the outcome message. Returns when the run is to end.
#pragma once

#include <string_view>

#include "io/runtime.hpp"

namespace purgolix::screening {

// The version the banners show.
inline constexpr std::string_view kVersionText = "1.10";

void RunDriver(io::Runtime& runtime);

}  // namespace purgolix::screening
