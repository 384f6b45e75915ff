/*
 * Builds a console whose devices are members of the same object, so a test scripts keys, lets the
 * console run and then reads the screen, output and bells back.
 */
#include "support/console_fakes.hpp"

#include <cstddef>

namespace purgolix::testing {

void ScriptedKeys::Type(std::string_view bytes) {
  // Through uint8_t because char may be signed: '\x84' has to arrive as 132, not -124.
  for (char c : bytes) Press(platform::Key::Byte(static_cast<std::uint8_t>(c)));
}

std::optional<platform::Key> ScriptedKeys::ReadKey() {
  // Noted before the script is checked, so a read at its end adds an entry too: two keys and three
  // reads give three shapes.
  shapes_at_reads.push_back(display_.cursor_visible ? std::optional(display_.cursor_shape)
                                                    : std::nullopt);
  if (keys_.empty()) return std::nullopt;
  const platform::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedKeys::FlushTypeAhead() {
  ++flushes;
  keys_.clear();
}

// `console` is declared last and so built last, when the devices it is given pointers to already
// exist.
ConsoleOnFakes::ConsoleOnFakes(int columns, int rows, bool input_redirected, bool output_redirected,
                               platform::ScreenPosition cursor)
    : keys(display, cursor),
      terminal_keys(display, cursor),
      console(Devices(columns, rows, input_redirected, output_redirected)) {}

platform::ConsoleDevices ConsoleOnFakes::Devices(int columns, int rows, bool input_redirected,
                                                 bool output_redirected) {
  platform::ConsoleDevices devices;
  devices.input_redirected = input_redirected;
  devices.output_redirected = output_redirected;
  devices.size = {columns, rows};
  // One side left on the terminal is enough for a display. With only input redirected, `keys`
  // becomes that input and `terminal_keys` the keyboard.
  const bool terminal = !input_redirected || !output_redirected;
  if (terminal) devices.display = &display;
  if (input_redirected) {
    devices.redirected_input = &keys;
    if (terminal) devices.keyboard = &terminal_keys;
  } else {
    devices.keyboard = &keys;
  }
  devices.standard_output = &output;
  devices.clock = &clock;
  return devices;
}

std::string ConsoleOnFakes::Row(int row) const {
  std::string text;
  for (int column = 1; column <= console.columns(); ++column) {
    text += static_cast<char>(console.screen().At(row, column).byte);
  }
  return text;
}

int ConsoleOnFakes::beeps() const {
  return display.bells +
         static_cast<int>(std::count(output.bytes.begin(), output.bytes.end(), '\a'));
}

}  // namespace purgolix::testing
