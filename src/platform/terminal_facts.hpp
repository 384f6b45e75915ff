// What the console asks of the host about its terminal before the run starts.
#pragma once

namespace purgolix::platform {

struct ScreenSize {
  int columns = 80;
  int rows = 25;
};

// The terminal's size; 80 x 25 when it cannot be told (no terminal, or a size of zero).
ScreenSize QueryScreenSize(int fd);

// Whether the user's locale (LC_CTYPE from the environment) encodes text as UTF-8. The
// process's own locale is left as it was.
bool LocaleIsUtf8();

}  // namespace purgolix::platform
