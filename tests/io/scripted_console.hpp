// A console for unit tests: a small screen model (cells, cursor, line-full state, a scrolling
// window above the bottom row), standard output as a string, and a script of keys.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.hpp"

namespace purgolix::testing {

class ScriptedConsole final : public io::Console {
 public:
  ScriptedConsole(int columns, int rows, bool input_redirected = false,
                  bool output_redirected = false);

  // Script: each byte as the key Key::Byte(b), or any key. The script ending is the end of
  // a redirected standard input.
  void Type(std::string_view bytes);
  void Press(platform::Key key);
  // Whether KeyWaiting() reports the rest of the script as already typed.
  void set_typed_ahead(bool typed_ahead) { typed_ahead_ = typed_ahead; }

  // Screen row (1-based) as text, all columns.
  std::string Row(int row) const;
  std::string Cell(int row, int column) const;
  const std::string& standard_output() const { return stdout_; }
  int beeps() const { return beeps_; }
  int flushes() const { return flushes_; }
  int scrolls() const { return scrolls_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The cursor as each ReadKey found it: nothing when hidden.
  const std::vector<std::optional<io::CursorShape>>& shapes_at_reads() const { return reads_; }

  bool input_redirected() const override { return input_redirected_; }
  bool output_redirected() const override { return output_redirected_; }
  void ClearScreen() override;
  void SetColours(std::int64_t, std::int64_t) override {}
  void PrintText(std::string_view text, bool line_end) override;  // no fit rule here
  void Pause(std::int32_t) override {}
  void OutputChar(std::uint8_t byte) override;
  void OutputLineEnd() override;
  void ScreenChar(std::uint8_t byte) override;
  void ScreenLineEnd() override;
  void CursorBack() override;
  void Beep() override { ++beeps_; }
  int CursorColumn() const override { return column_; }
  int CursorRow() const override { return row_; }
  void MoveCursor(int row, int column) override;
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  void ShowCursor(io::CursorShape shape) override;
  void HideCursor() override { cursor_visible_ = false; }
  std::optional<platform::Key> ReadKey() override;
  bool KeyWaiting() override { return typed_ahead_ && !keys_.empty(); }
  void FlushTypeAhead() override;
  void WriteStandardOutput(std::string_view bytes) override { stdout_ += bytes; }
  void ClosingKeyWait() override {}
  void Restore() override {}

 private:
  void NewRow();

  int columns_;
  int rows_;
  bool input_redirected_;
  bool output_redirected_;
  std::vector<std::string> cells_;
  int row_ = 1;
  int column_ = 1;
  int scrolls_ = 0;
  std::string stdout_;
  std::deque<platform::Key> keys_;
  bool typed_ahead_ = false;
  int beeps_ = 0;
  int flushes_ = 0;
  bool cursor_visible_ = false;
  io::CursorShape shape_ = io::CursorShape::kUnderline;
  std::vector<std::optional<io::CursorShape>> reads_;
};

}  // namespace purgolix::testing
