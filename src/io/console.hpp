// The console: the PC text screen and keyboard, and standard input and output, either of
// which may be redirected. Every message of the run goes through here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/key.hpp"

namespace purgolix::io {

enum class CursorShape { kUnderline, kHalfBlock };

class Console {
 public:
  virtual ~Console() = default;

  // Start-up flags: standard input / output is not the console.
  virtual bool input_redirected() const = 0;
  virtual bool output_redirected() const = 0;

  virtual void ClearScreen() = 0;
  // Failure 5 for a foreground above 31 or a background above 15 (negatives count as above).
  virtual void SetColours(std::int64_t foreground, std::int64_t background) = 0;
  // Prints under the fit rule through the route in force.
  virtual void PrintText(std::string_view text, bool line_end) = 0;
  virtual void Pause(std::int32_t seconds) = 0;

  // For the prompted answer: one character / a line end through the route in force.
  virtual void OutputChar(std::uint8_t byte) = 0;
  virtual void OutputLineEnd() = 0;
  // The same on the physical screen alone, whatever route is in force (the echo of an answer).
  virtual void ScreenChar(std::uint8_t byte) = 0;
  virtual void ScreenLineEnd() = 0;
  // One cell left; from column 1 to the last column of the row above. Nothing moves when
  // both standard input and output are redirected.
  virtual void CursorBack() = 0;
  virtual void Beep() = 0;
  // The cursor's column, 1-based; columns()+1 is the line-full state.
  virtual int CursorColumn() const = 0;
  virtual int CursorRow() const = 0;
  virtual void MoveCursor(int row, int column) = 0;
  virtual int columns() const = 0;
  virtual int rows() const = 0;
  virtual void ShowCursor(CursorShape shape) = 0;
  virtual void HideCursor() = 0;

  // The next key: from the keyboard, or a byte of a redirected standard input (1..31 as the
  // Ctrl-letter keys, 0 as 254). Empty when a redirected standard input has ended.
  virtual std::optional<platform::Key> ReadKey() = 0;
  // Whether another key is already waiting (for storing typed characters in batches).
  virtual bool KeyWaiting() = 0;
  virtual void FlushTypeAhead() = 0;

  // Bytes through standard output as an ordinary console program writes them (the failure
  // report and "*Break*"): at the cursor, no fit rule, no colours of its own.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // "Hit any key to return to system" and one fresh key; skipped when either side is redirected.
  virtual void ClosingKeyWait() = 0;
  // Puts the terminal back as it was at start. Safe to call more than once.
  virtual void Restore() = 0;
};

// The console of this process: standard input and output and, where there is one, the
// controlling terminal.
std::unique_ptr<Console> StartConsole();

}  // namespace purgolix::io
