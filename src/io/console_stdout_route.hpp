// The standard-output route, in force while standard output is redirected: each byte goes
// out at once, unchanged, except that a line end (13 or 10) becomes 13 10. The output
// column it keeps stands in for the cursor's column in the fit rule.
#pragma once

#include <cstdint>
#include <string_view>

namespace purgolix::io {

class StdoutRoute {
 public:
  explicit StdoutRoute(int fd) : fd_(fd) {}

  void Char(std::uint8_t byte);
  void LineEnd();
  // Bytes exactly as given, outside the route's column count (the failure report, a beep).
  void Bytes(std::string_view bytes) const;
  int column() const { return column_; }

 private:
  int fd_;
  int column_ = 1;
};

}  // namespace purgolix::io
