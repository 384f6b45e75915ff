#include "platform/console_devices.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace purgolix::platform {

ConsoleDevices::ConsoleDevices()
    : output_redirected_(isatty(STDOUT_FILENO) == 0),
      input_redirected_(isatty(STDIN_FILENO) == 0) {
  screen_fd_ = output_redirected_ ? ControllingTerminal() : STDOUT_FILENO;
  keyboard_fd_ = input_redirected_ ? ControllingTerminal() : STDIN_FILENO;
}

ConsoleDevices::~ConsoleDevices() {
  if (tty_fd_ >= 0) close(tty_fd_);
}

int ConsoleDevices::ControllingTerminal() {
  if (!tty_tried_) {
    tty_tried_ = true;
    tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  return tty_fd_;
}

}  // namespace purgolix::platform
