// The two-line banner that both modes show: a light red marker, then light grey text.
#pragma once

#include <string_view>

#include "io/console/console.hpp"

namespace purgolix::screening {

inline constexpr std::string_view kBannerMarker = "\xFE ";
inline constexpr std::string_view kCopyrightNotice = "Copyright (C) 1996 Purgolix Software";

// Clears the screen and shows the banner whose first line is `title`, then an empty line.
void ShowBanner(io::Console& console, std::string_view title);

}  // namespace purgolix::screening
