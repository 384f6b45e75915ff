// One key as the answer editor sees it: a byte (characters and the Ctrl-letter keys 1 to 31)
// or one of the PC's extended keys.
#pragma once

#include <cstdint>

namespace purgolix::platform {

enum class KeyKind : std::uint8_t {
  kByte,  // value: the byte; 1..31 are the Ctrl-letter keys (8 Backspace, 9 Tab, 13 Enter, 27 Esc)
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCtrlLeft,
  kCtrlRight,
  kCtrlHome,
  kCtrlEnd,
  kCtrlPageUp,
  kCtrlPageDown,
  kShiftTab,
  kFunction,  // value: 1..12
  kAlt,       // value: the letter or digit, upper case
  kUnknown,   // any other key or sequence: beeps
};

struct Key {
  KeyKind kind = KeyKind::kUnknown;
  std::uint8_t value = 0;

  static constexpr Key Byte(std::uint8_t b) { return {KeyKind::kByte, b}; }
  friend constexpr bool operator==(Key, Key) = default;
};

}  // namespace purgolix::platform
