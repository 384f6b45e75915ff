/*
 * Gathers a print into one string, widening line ends to 13 10, and writes it whole; single
 * characters and line ends take the same path to keep the column right.
 */
#include "io/console_stdout_route.hpp"

#include <string>

namespace purgolix::io {

void StdoutRoute::Print(std::string_view text, bool fresh_row, bool line_end) {
  std::string out;
  out.reserve(text.size() + 4);
  const auto end_line = [&] {
    out += "\r\n";
    column_ = 1;
  };
  if (fresh_row) end_line();
  for (const char c : text) {
    // Each byte counts alone, so 13 10 in the text gives two line ends.
    if (c == '\r' || c == '\n') {
      end_line();
    } else {
      out += c;
      ++column_;
    }
  }
  if (line_end) end_line();
  output_->Write(out);
}

void StdoutRoute::Char(std::uint8_t byte) {
  Print(std::string_view(reinterpret_cast<const char*>(&byte), 1), false, false);
}

void StdoutRoute::LineEnd() { Print({}, false, true); }

void StdoutRoute::Bytes(std::string_view bytes) const { output_->Write(bytes); }

}  // namespace purgolix::io
