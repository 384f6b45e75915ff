// The console: the PC text screen and keyboard, and standard input and output, either of
// which may be redirected. Every message of the run goes through here. It holds the screen
// model and the standard-output route and decides which one a print takes; the devices
// under it only draw, read and wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/console/console_stdout_route.hpp"
#include "io/console/screen_model.hpp"
#include "platform/terminal/console_devices.hpp"
#include "platform/terminal/display.hpp"
#include "platform/terminal/key.hpp"

namespace purgolix::io {

class Console {
 public:
  // Finds where the terminal's cursor stands and begins the screen there.
  explicit Console(const platform::ConsoleDevices& devices);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Start-up flags: standard input / output is not the console.
  bool input_redirected() const { return devices_.input_redirected; }
  bool output_redirected() const { return devices_.output_redirected; }

  void ClearScreen();
  // Failure 5 for a foreground above 31 or a background above 15 (negatives count as above).
  void SetColours(std::int64_t foreground, std::int64_t background);
  // Prints under the fit rule through the route in force; PrintLine ends the line after it.
  void Print(std::string_view text) { PrintFitted(text, false); }
  void PrintLine(std::string_view text) { PrintFitted(text, true); }
  void Pause(std::int32_t seconds);

  // For the prompted answer: one character / a line end through the route in force.
  void OutputChar(std::uint8_t byte);
  void OutputLineEnd();
  // The same on the physical screen alone, whatever route is in force (the echo of an answer).
  void ScreenChar(std::uint8_t byte);
  void ScreenLineEnd();
  // One cell left; from column 1 to the last column of the row above. Nothing moves when
  // both standard input and output are redirected.
  void CursorBack();
  void Beep();
  // The cursor's column, 1-based; columns()+1 is the line-full state.
  int CursorColumn() const { return model_.cursor_column(); }
  int columns() const { return model_.columns(); }
  void ShowCursor(platform::CursorShape shape);
  void HideCursor();

  // The next key: from the keyboard, or a byte of a redirected standard input (1..31 as the
  // Ctrl-letter keys, 0 as 254). Empty when a redirected standard input has ended.
  std::optional<platform::Key> ReadKey();
  // Whether another key is already waiting (for storing typed characters in batches).
  bool KeyWaiting();
  void FlushTypeAhead();

  // Bytes through standard output as an ordinary console program writes them (the failure
  // report and "*Break*"): at the cursor, no fit rule, no colours of its own.
  void WriteStandardOutput(std::string_view bytes);
  // "Hit any key to return to system" and one fresh key; skipped when either side is redirected.
  void ClosingKeyWait();

  // The screen as the run has drawn it.
  const ScreenModel& screen() const { return model_; }

 private:
  bool screen_route() const { return !devices_.output_redirected; }
  void PrintFitted(std::string_view text, bool line_end);
  platform::ScreenPosition StartCursor();
  ScreenModel StartScreen();
  void Flush();

  platform::ConsoleDevices devices_;
  StdoutRoute route_;
  ScreenModel model_;
};

}  // namespace purgolix::io
