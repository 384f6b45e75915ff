// Does a file exist and hold any text? A file that exists but holds none counts as absent.
#pragma once

#include <string_view>

#include "io/runtime.hpp"

namespace purgolix::screening {

// Leaves the file system as it found it: a missing file is not created.
bool PresenceProbe(io::Runtime& runtime, std::string_view name);

}  // namespace purgolix::screening
