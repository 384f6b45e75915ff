// Watching the keyboard for typed bytes without reading them, so that a key stays in the
// terminal's input for whatever reads it next. Only a late cursor report is taken out on the
// way: the bytes are read while one is awaited, it is dropped, and the rest are put back.
#pragma once

#include <cstddef>

#include "platform/terminal/keyboard.hpp"

namespace purgolix::platform {

class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // Bytes typed and not yet read.
  virtual std::size_t Waiting() = 0;
  // Waits at most `timeout_ms` (negative: no limit) until something can be read; true then.
  // False also when all that came was a late cursor report, which is no key.
  virtual bool WaitReadable(int timeout_ms) = 0;
  // With true, a key typed from now on arrives as the shell after the run will read it (it
  // is left unread for the shell); with false, as the run reads keys.
  virtual void LeaveKeysForTheShell(bool for_the_shell) { static_cast<void>(for_the_shell); }
};

class TerminalKeyWatch final : public KeyWatch {
 public:
  explicit TerminalKeyWatch(Keyboard& keyboard) : keyboard_(keyboard) {}
  std::size_t Waiting() override;
  bool WaitReadable(int timeout_ms) override;
  void LeaveKeysForTheShell(bool for_the_shell) override;

 private:
  Keyboard& keyboard_;
};

}  // namespace purgolix::platform
