// Where the console's keys come from: the terminal's keyboard, or a redirected standard
// input read as keys.
#pragma once

#include <optional>

#include "platform/terminal/key.hpp"
#include "platform/terminal/screen_position.hpp"

namespace purgolix::platform {

class Keys {
 public:
  virtual ~Keys() = default;
  // Blocks for the next key; empty when no more will come (the terminal is gone, the input
  // has ended).
  virtual std::optional<Key> ReadKey() = 0;
  // Whether a key can be had now without waiting.
  virtual bool KeyWaiting() = 0;
  // Drops the keys typed and not yet read.
  virtual void FlushTypeAhead() = 0;
  // The terminal's answer to a cursor query, within `timeout_ms`; asked once, before any
  // key is read. Keys that come before it stay to be read.
  virtual std::optional<ScreenPosition> AwaitCursorReport(int timeout_ms) = 0;
};

}  // namespace purgolix::platform
