#include "io/console/console_stdout_route.hpp"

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
    if (c == '\r' || c == '\n') {
      end_line();
    } else {
      out += c;
      ++column_;
    }
  }
  if (line_end) end_line();
  Bytes(out);
}

void StdoutRoute::Char(std::uint8_t byte) {
  Print(std::string_view(reinterpret_cast<const char*>(&byte), 1), false, false);
}

void StdoutRoute::LineEnd() { Print({}, false, true); }

// One byte per write: what has been printed is in the output at once, and a run that ends
// between two bytes has put out every byte before it.
void StdoutRoute::Bytes(std::string_view bytes) const {
  for (std::size_t at = 0; at < bytes.size(); ++at) output_->Write(bytes.substr(at, 1));
}

}  // namespace purgolix::io
