// The keyboard: a terminal's input bytes decoded into keys, a lone Esc told from the start
// of a sequence by a short timeout. The terminal's cursor reports are taken out on the way;
// keys typed before one stay in the terminal's type-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/key.hpp"
#include "platform/key_decoder.hpp"

namespace purgolix::platform {

struct ScreenPosition {
  int row = 1;
  int column = 1;
};

class Keyboard {
 public:
  // `utf8`: the terminal sends characters as UTF-8.
  Keyboard(int fd, bool utf8) : fd_(fd), decoder_(utf8) {}

  int fd() const { return fd_; }
  // Once the run's terminal mode is in force: notes the bytes typed before it, under the
  // shell's mode (a line feed among them is the user's Enter where that mode turned Enter
  // into one). Whether any are waiting.
  bool TakeOver();
  // Blocks for the next key; empty when the terminal is gone.
  std::optional<Key> ReadKey();
  // Whether a key can be had now without waiting.
  bool KeyWaiting();
  void FlushTypeAhead();
  // The cursor report the terminal sends back to ESC [ 6 n, within `timeout_ms`; asked once,
  // before any key is read. Keys that come before it are put back into the terminal's
  // type-ahead, in order, where the terminal allows it, and are otherwise kept for ReadKey.
  std::optional<ScreenPosition> AwaitCursorReport(int timeout_ms);

 private:
  bool ReadByte(int timeout_ms);
  bool ReadFromTerminal(int timeout_ms, std::uint8_t& byte);
  void Feed(std::uint8_t byte);
  void PutBack(const std::string& bytes);

  int fd_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  // Bytes read before the cursor report that the terminal would not take back.
  std::deque<std::uint8_t> held_;
  std::size_t typed_before_run_ = 0;  // still to be read
  bool line_feed_is_enter_ = false;
};

}  // namespace purgolix::platform
