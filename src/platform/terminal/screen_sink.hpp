// What a renderer follows: each change the screen model makes to its cells and its cursor,
// reported as it happens, so the physical screen can be kept the same as the model.
#pragma once

#include <cstdint>
#include <span>

namespace purgolix::platform {

// One character cell of the text screen: a code page 437 byte and a PC text attribute
// (bits 0-3 foreground, bits 4-6 background, bit 7 blink). A plain pair of bytes, so that a
// screen of them is laid out by block copies; a blank cell is a space in light grey.
struct Cell {
  std::uint8_t byte;
  std::uint8_t attribute;
  friend constexpr bool operator==(Cell, Cell) = default;
};

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // `cells` now stand on `row` from `column` on; they never reach past the row's end.
  virtual void CellsWritten(int row, int column, std::span<const Cell> cells) = 0;
  // The text window (rows 1 to R-1) moved up one row; its last row is blank in `attribute`.
  virtual void WindowScrolled(std::uint8_t attribute) = 0;
  // The whole screen moved up one row; its bottom row is blank in `attribute`.
  virtual void ScreenScrolled(std::uint8_t attribute) = 0;
  // Rows `first` to `last` are all spaces in `attribute`.
  virtual void RowsBlanked(int first, int last, std::uint8_t attribute) = 0;
  // The cursor now stands at `row`, `column` (column C+1: the line-full state).
  virtual void CursorMoved(int row, int column) = 0;
};

}  // namespace purgolix::platform
