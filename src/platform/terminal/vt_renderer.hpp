// Turns the screen model's changes into VT output for the terminal: one small vocabulary
// (cursor moves, attributes, erasing, the scroll region, the cursor's visibility and shape)
// written into a buffer that the console sends with one write per operation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/terminal/display.hpp"
#include "platform/terminal/screen_sink.hpp"

namespace purgolix::platform {

class VtRenderer final : public ScreenSink {
 public:
  // `cursor_row`, `cursor_column`: where the terminal's cursor stands now. With `utf8`
  // glyphs go out as UTF-8, otherwise as the bytes themselves.
  VtRenderer(int columns, int rows, bool utf8, int cursor_row, int cursor_column);

  void CellsWritten(int row, int column, std::span<const Cell> cells) override;
  void WindowScrolled(std::uint8_t attribute) override;
  void ScreenScrolled(std::uint8_t attribute) override;
  void RowsBlanked(int first, int last, std::uint8_t attribute) override;
  void CursorMoved(int row, int column) override;

  // The run's terminal: cursor hidden, scrolling confined to the text window.
  void Begin();
  void ShowCursor(CursorShape shape);
  void HideCursor();
  void Bell();
  // Everything rendered since the last call, ending with the terminal's cursor where the
  // model's stands. Empties the buffer.
  std::string TakeOutput();

  // Puts back, on a terminal that another program used meanwhile, what this renderer has
  // set: the colours, the scroll region, the cursor's place, visibility and shape.
  std::string ResumeSequence() const;

  // Undoes Begin() and any colours, wherever the cursor stands, and the cursor's shape once
  // ShowCursor has set one: a terminal whose shape the run never set keeps the user's own.
  // Fixed bytes, so that a signal handler can send them.
  std::string_view RestoreSequence() const;
  // The same for a screen that has set no cursor shape (before there is a renderer).
  static std::string_view RestoreSequenceWithoutShape();
  // Asks the terminal where its cursor stands; the answer comes on the keyboard.
  static std::string_view CursorQuery();

 private:
  void MoveCursor(int row, int column);
  void SetAttribute(std::uint8_t attribute);
  static void AppendAttribute(std::string& out, std::uint8_t attribute);
  // Scrolling confined to rows 1 to `last_row`.
  static void AppendRegion(std::string& out, int last_row);
  static void AppendPosition(std::string& out, int row, int column);
  void EraseRow(int row);
  void PutGlyph(std::uint8_t byte);

  int columns_;
  int rows_;
  bool utf8_;
  std::string out_;
  // Where the terminal's cursor stands; 0 when unknown (after a region change or a glyph
  // in the last column, where the terminal's own wrap is pending).
  int terminal_row_;
  int terminal_column_;
  int wanted_row_;
  int wanted_column_;
  int attribute_ = -1;  // the terminal's SGR state; -1 unknown
  bool cursor_shown_ = false;
  CursorShape cursor_shape_ = CursorShape::kUnderline;
  bool shape_set_ = false;  // the terminal's cursor shape is this renderer's, hidden or not
};

}  // namespace purgolix::platform
