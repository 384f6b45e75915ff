// A place on the text screen, 1-based.
#pragma once

namespace purgolix::platform {

struct ScreenPosition {
  int row = 1;
  int column = 1;

  friend constexpr bool operator==(ScreenPosition, ScreenPosition) = default;
};

}  // namespace purgolix::platform
