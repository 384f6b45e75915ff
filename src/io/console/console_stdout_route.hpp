// The standard-output route, in force while standard output is redirected: the bytes go
// out unchanged, except that a line end (13 or 10) becomes 13 10, one byte per write and
// nothing held back. The output column it keeps stands in for the cursor's
// column in the fit rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal/byte_output.hpp"

namespace purgolix::io {

class StdoutRoute {
 public:
  explicit StdoutRoute(platform::ByteOutput& output) : output_(&output) {}

  // A line end first when `fresh_row`, the text, then a line end when `line_end`.
  void Print(std::string_view text, bool fresh_row, bool line_end);
  void Char(std::uint8_t byte);
  void LineEnd();
  // Bytes exactly as given, outside the route's column count (the failure report, a beep).
  void Bytes(std::string_view bytes) const;
  int column() const { return column_; }

 private:
  platform::ByteOutput* output_;
  int column_ = 1;
};

}  // namespace purgolix::io
