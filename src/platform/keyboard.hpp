// The keyboard: a terminal's input bytes decoded into keys, a lone Esc told from the start
// of a sequence by a short timeout. The terminal's cursor reports are taken out on the way.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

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
  // Blocks for the next key; empty when the terminal is gone.
  std::optional<Key> ReadKey();
  // Whether a key can be had now without waiting.
  bool KeyWaiting();
  void FlushTypeAhead();
  // The cursor report the terminal sends back to ESC [ 6 n, within `timeout_ms`. Keys that
  // come meanwhile are kept for ReadKey.
  std::optional<ScreenPosition> AwaitCursorReport(int timeout_ms);

 private:
  bool ReadByte(int timeout_ms);
  void Collect(std::vector<Key>& keys);

  int fd_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
};

}  // namespace purgolix::platform
