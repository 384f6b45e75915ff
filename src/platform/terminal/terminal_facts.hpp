// What the console asks of the host about its terminal before the run starts.
#pragma once

namespace purgolix::platform {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

// The most columns and rows a screen has: each count is a byte.
inline constexpr int kMostColumns = 255;
inline constexpr int kMostRows = 255;

// The screen on a terminal of that size: its top-left part of at most 255 x 255; 80 x 25
// when there is no size to go by (no column, fewer than two rows).
ScreenSize ScreenOfTerminal(int columns, int rows);

// The screen on the terminal at `fd`, as ScreenOfTerminal; 80 x 25 when there is none.
ScreenSize QueryScreenSize(int fd);

// Whether the user's locale (LC_CTYPE from the environment) encodes text as UTF-8. The
// process's own locale is left as it was.
bool LocaleIsUtf8();

}  // namespace purgolix::platform
