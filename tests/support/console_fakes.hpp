// The real console on fake devices, for unit tests: a display that records what it was
// asked, keys from a script, standard output as a string and a clock that moves only when
// slept on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console/console.hpp"
#include "platform/terminal/console_devices.hpp"

namespace purgolix::testing {

class VirtualClock final : public platform::Clock {
 public:
  explicit VirtualClock(std::int64_t start = 0) : now_(start) {}
  std::int64_t NowNanoseconds() const override { return now_; }
  void SleepNanoseconds(std::int64_t duration) const override {
    now_ += std::max<std::int64_t>(duration, 0);
  }
  void AdvanceTo(std::int64_t t) const { now_ = std::max(now_, t); }

 private:
  mutable std::int64_t now_;
};

class RecordingDisplay final : public platform::Display {
 public:
  void Begin(platform::ScreenPosition cursor) override { begun_at = cursor; }
  void AskCursorPosition() override { ++cursor_queries; }
  void Bell() override { ++bells; }
  void ShowCursor(platform::CursorShape shape) override {
    cursor_visible = true;
    cursor_shape = shape;
  }
  void HideCursor() override { cursor_visible = false; }
  void Flush() override { ++flushes; }
  void CellsWritten(int /*row*/, int /*column*/,
                    std::span<const platform::Cell> /*cells*/) override {}
  void WindowScrolled(std::uint8_t /*attribute*/) override { ++window_scrolls; }
  void ScreenScrolled(std::uint8_t /*attribute*/) override {}
  void RowsBlanked(int /*first*/, int /*last*/, std::uint8_t /*attribute*/) override {}
  void CursorMoved(int /*row*/, int /*column*/) override {}

  std::optional<platform::ScreenPosition> begun_at;
  int cursor_queries = 0;
  int bells = 0;
  int flushes = 0;
  int window_scrolls = 0;
  bool cursor_visible = false;
  platform::CursorShape cursor_shape = platform::CursorShape::kUnderline;
};

// Each byte typed as the key Key::Byte(b), or any key pressed; the script's end is the end of
// the input (or a terminal gone). Each read notes the cursor the display showed then.
class ScriptedKeys final : public platform::Keys {
 public:
  ScriptedKeys(const RecordingDisplay& display, std::optional<platform::ScreenPosition> cursor)
      : display_(display), cursor_(cursor) {}

  void Type(std::string_view bytes);
  void Press(platform::Key key) { keys_.push_back(key); }

  std::optional<platform::Key> ReadKey() override;
  // The rest of the script counts as typed already only when `typed_ahead`.
  bool KeyWaiting() override { return typed_ahead && !keys_.empty(); }
  void FlushTypeAhead() override;
  std::optional<platform::ScreenPosition> AwaitCursorReport(int /*timeout_ms*/) override {
    return cursor_;
  }

  bool typed_ahead = false;
  int flushes = 0;
  // The cursor as each ReadKey found it: nothing when hidden.
  std::vector<std::optional<platform::CursorShape>> shapes_at_reads;

 private:
  const RecordingDisplay& display_;
  std::optional<platform::ScreenPosition> cursor_;
  std::deque<platform::Key> keys_;
};

class CapturedOutput final : public platform::ByteOutput {
 public:
  void Write(std::string_view written) override {
    bytes += written;
    ++writes;
  }
  std::string bytes;
  int writes = 0;
};

// A console on these fakes. With both sides redirected there is no terminal at all: no
// display and no keyboard. Otherwise the terminal reports its cursor at `cursor`.
class ConsoleOnFakes {
 public:
  ConsoleOnFakes(int columns, int rows, bool input_redirected = false,
                 bool output_redirected = false, platform::ScreenPosition cursor = {1, 1});

  // Screen row (1-based) as text, all columns.
  std::string Row(int row) const;
  int CursorRow() const { return console.screen().cursor_row(); }
  int CursorColumn() const { return console.CursorColumn(); }
  const std::string& standard_output() const { return output.bytes; }
  // Bells on the display and those sent to a redirected standard output.
  int beeps() const;

  RecordingDisplay display;
  // The keys the run reads: the keyboard's, or the redirected standard input's.
  ScriptedKeys keys;
  // The terminal's keyboard while standard input is redirected; nothing is typed on it.
  ScriptedKeys terminal_keys;
  CapturedOutput output;
  VirtualClock clock;
  io::Console console;

 private:
  platform::ConsoleDevices Devices(int columns, int rows, bool input_redirected,
                                   bool output_redirected);
};

}  // namespace purgolix::testing
