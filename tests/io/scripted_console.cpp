/*
 * An in-memory console for tests: output lands in a grid of cells or, when redirected, in a
 * string, and input comes from a queue the test fills beforehand. Rows and columns count from 1
 * outside and from 0 in the grid. Reads, flushes and scrolls are recorded for the test to inspect.
 */
#include "io/scripted_console.hpp"

#include <cstddef>

namespace purgolix::testing {

ScriptedConsole::ScriptedConsole(int columns, int rows, bool input_redirected,
                                 bool output_redirected)
    : columns_(columns),
      rows_(rows),
      input_redirected_(input_redirected),
      output_redirected_(output_redirected),
      cells_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' ')) {}

void ScriptedConsole::Type(std::string_view bytes) {
  for (char c : bytes) Press(platform::Key::Byte(static_cast<std::uint8_t>(c)));
}

void ScriptedConsole::Press(platform::Key key) { keys_.push_back(key); }

std::string ScriptedConsole::Row(int row) const {
  return cells_[static_cast<std::size_t>(row - 1)];
}

std::string ScriptedConsole::Cell(int row, int column) const {
  return Row(row).substr(static_cast<std::size_t>(column - 1), 1);
}

void ScriptedConsole::ClearScreen() {
  for (std::string& r : cells_) r.assign(r.size(), ' ');
  row_ = column_ = 1;
}

void ScriptedConsole::PrintText(std::string_view text, bool line_end) {
  // Each CR or LF in the text is a line end of its own, so "\r\n" inside it gives two.
  for (char c : text) OutputChar(static_cast<std::uint8_t>(c));
  if (line_end) OutputLineEnd();
}

void ScriptedConsole::OutputChar(std::uint8_t byte) {
  if (!output_redirected_) return ScreenChar(byte);
  if (byte == 13 || byte == 10) return OutputLineEnd();
  stdout_ += static_cast<char>(byte);
}

void ScriptedConsole::OutputLineEnd() {
  if (!output_redirected_) return ScreenLineEnd();
  stdout_ += "\r\n";
}

void ScriptedConsole::ScreenChar(std::uint8_t byte) {
  if (byte == 13 || byte == 10) return ScreenLineEnd();
  // The wrap waits for the next character: after a full row the cursor stands at columns_ + 1, so
  // a line end then advances one row and not two.
  if (column_ > columns_) NewRow();
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
      static_cast<char>(byte);
  ++column_;
}

void ScriptedConsole::ScreenLineEnd() { NewRow(); }

// Only the window, rows 1 to R-1, scrolls; the bottom row keeps what it holds.
void ScriptedConsole::NewRow() {
  column_ = 1;
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  // Also reached from the bottom row, which puts the cursor back in the window. With 25 rows the
  // loop copies rows 2 to 24 up by one, then row 24 is blanked and row 25 is left alone.
  row_ = rows_ - 1;
  for (std::size_t r = 0; r + 2 < cells_.size(); ++r) cells_[r] = cells_[r + 1];
  cells_[static_cast<std::size_t>(rows_ - 2)].assign(static_cast<std::size_t>(columns_), ' ');
  ++scrolls_;
}

void ScriptedConsole::CursorBack() {
  // One redirected side is not enough to skip the move; both must be.
  if (input_redirected_ && output_redirected_) return;
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = columns_;
  }
}

void ScriptedConsole::MoveCursor(int row, int column) {
  // Nothing is clamped, so the row must lie within the grid before a character is written there.
  row_ = row;
  column_ = column;
}

void ScriptedConsole::ShowCursor(io::CursorShape shape) {
  cursor_visible_ = true;
  shape_ = shape;
}

std::optional<platform::Key> ScriptedConsole::ReadKey() {
  // Logged before the queue is looked at, so a read that finds no key counts too; nullopt stands
  // for a hidden cursor.
  reads_.push_back(cursor_visible_ ? std::optional(shape_) : std::nullopt);
  if (keys_.empty()) return std::nullopt;
  const platform::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedConsole::FlushTypeAhead() {
  ++flushes_;
  // Drops all keys queued so far, including those a test meant for a later read.
  keys_.clear();
}

}  // namespace purgolix::testing
