// Which devices the console works on: standard input and output when they are the terminal,
// otherwise the controlling terminal (/dev/tty) where it can be opened, otherwise none.
#pragma once

namespace purgolix::platform {

class ConsoleDevices {
 public:
  // Looks at standard output, then standard input.
  ConsoleDevices();
  ~ConsoleDevices();
  ConsoleDevices(const ConsoleDevices&) = delete;
  ConsoleDevices& operator=(const ConsoleDevices&) = delete;

  bool input_redirected() const { return input_redirected_; }
  bool output_redirected() const { return output_redirected_; }
  // -1 when there is none.
  int screen_fd() const { return screen_fd_; }
  int keyboard_fd() const { return keyboard_fd_; }

 private:
  int ControllingTerminal();

  bool handles_filled_;
  bool output_redirected_;
  bool input_redirected_;
  int tty_fd_ = -1;  // /dev/tty, opened at most once and only when needed
  bool tty_tried_ = false;
  int screen_fd_ = -1;
  int keyboard_fd_ = -1;
};

}  // namespace purgolix::platform
