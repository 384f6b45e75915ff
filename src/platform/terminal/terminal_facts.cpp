/*
 * Each question gets a usable answer even on failure: a size falls back to ScreenSize's defaults,
 * an unusable locale to not UTF-8.
 */
#include "platform/terminal/terminal_facts.hpp"

#include <langinfo.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

namespace purgolix::platform {

ScreenSize ScreenOfTerminal(int columns, int rows) {
  if (columns < 1 || rows < 2) return {};
  // A terminal of 300 x 50 gives 255 x 50.
  return {std::min(columns, kMostColumns), std::min(rows, kMostRows)};
}

ScreenSize QueryScreenSize(int fd) {
  winsize size{};
  if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return ScreenOfTerminal(size.ws_col, size.ws_row);
}

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale call may overwrite the string that current points to.
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace purgolix::platform
