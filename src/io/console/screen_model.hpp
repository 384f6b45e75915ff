// The PC text screen as a pure model: cells of byte and attribute, the text window that
// scrolls (rows 1 to R-1) above a bottom row that never does, and the cursor with its
// line-full state. Every change is reported to a sink, which a renderer follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/screen_sink.hpp"

namespace purgolix::io {

inline constexpr std::uint8_t kStartAttribute = 0x07;  // light grey on black

// The attribute for colour numbers already checked: foreground 0..31, background 0..15.
std::uint8_t ColourAttribute(int foreground, int background);

// Whether a text of `length` bytes printed at `column` of a row `columns` wide must start
// on a fresh row: it would not fit in the rest of the row, and the row is not fresh.
bool StartsOnFreshRow(std::size_t length, int column, int columns);

class ScreenModel {
 public:
  // The cursor as it stood at start; a cursor on the bottom row moves up to the window's
  // last row, and the first operation that touches the screen scrolls the window first.
  // `sink` may be null (no physical screen).
  ScreenModel(int columns, int rows, int cursor_row, int cursor_column, platform::ScreenSink* sink);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  const platform::Cell& At(int row, int column) const;

  void ClearScreen();
  // Failure 5 for a foreground outside 0..31 or a background outside 0..15.
  void SetColours(std::int64_t foreground, std::int64_t background);
  // Glyphs in the current attribute; 13 and 10 are line ends.
  void Print(std::string_view bytes);
  void LineEnd();
  void CursorBack();
  void MoveCursor(int row, int column);
  // As an ordinary program's standard output shows on the screen: 13 returns to column 1,
  // 10 goes down a row, down to the bottom row and from there scrolling the whole screen,
  // and each glyph takes the attribute its cell already has.
  void WritePlain(std::string_view bytes);

 private:
  class Operation;

  void Settle();
  void PutGlyph(std::uint8_t byte, bool keep_attribute);
  void NextRow();
  void NextPlainRow();
  void ScrollWindow();
  void BlankRows(int first, int last);
  void ReportRun();
  void ReportCursor();
  platform::Cell& CellAt(int row, int column);
  std::size_t CellIndex(int row, int column) const;

  int columns_;
  int rows_;
  int row_;
  int column_;
  std::uint8_t attribute_ = kStartAttribute;
  bool scroll_pending_ = false;
  std::vector<platform::Cell> cells_;
  platform::ScreenSink* sink_;
  // Cells written but not yet reported: one run on one row.
  int run_row_ = 0;
  int run_column_ = 0;
  int run_length_ = 0;
  int reported_row_ = 0;
  int reported_column_ = 0;
};

}  // namespace purgolix::io
