// The real devices of this process's console: standard input and output when they are the
// terminal, otherwise the controlling terminal (/dev/tty) where it can be opened, otherwise
// none. Making one puts the terminal into the run's mode.
#pragma once

#include <optional>

#include "platform/process/tick_clock.hpp"
#include "platform/terminal/console_devices.hpp"
#include "platform/terminal/key_watch.hpp"
#include "platform/terminal/keyboard.hpp"
#include "platform/terminal/redirected_input.hpp"
#include "platform/terminal/terminal_display.hpp"

namespace purgolix::platform {

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  const ConsoleDevices& devices() const { return devices_; }
  // Puts the terminal back as it was at start. Safe to call more than once.
  void Restore();

 private:
  int ControllingTerminal();
  void Wire(int screen_fd, int keyboard_fd);

  int tty_fd_ = -1;  // /dev/tty, opened at most once and only when needed
  bool tty_tried_ = false;
  std::optional<Keyboard> keyboard_;
  std::optional<TerminalKeyWatch> key_watch_;
  std::optional<RedirectedInput> input_;
  std::optional<TerminalDisplay> display_;
  FdOutput standard_output_;
  MonotonicClock clock_;
  ConsoleDevices devices_;
  bool restored_ = false;
};

}  // namespace purgolix::platform
