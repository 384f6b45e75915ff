// Watching the keyboard for typed bytes without reading them, so that a key stays in the
// terminal's input for whatever reads it next.
#pragma once

#include <cstddef>

namespace purgolix::platform {

class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // Bytes typed and not yet read.
  virtual std::size_t Waiting() const = 0;
  // Waits at most `timeout_ms` (negative: no limit) until something can be read; true then.
  virtual bool WaitReadable(int timeout_ms) = 0;
  // With true, a key typed from now on arrives as the shell after the run will read it (it
  // is left unread for the shell); with false, as the run reads keys.
  virtual void LeaveKeysForTheShell(bool for_the_shell) { static_cast<void>(for_the_shell); }
};

class TerminalKeyWatch final : public KeyWatch {
 public:
  explicit TerminalKeyWatch(int fd) : fd_(fd) {}
  std::size_t Waiting() const override;
  bool WaitReadable(int timeout_ms) override;
  void LeaveKeysForTheShell(bool for_the_shell) override;

 private:
  int fd_;
};

}  // namespace purgolix::platform
