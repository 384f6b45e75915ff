#include "platform/console_devices.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>

namespace purgolix::platform {
namespace {

// A standard handle the process was started without is given the null device, so that no
// file opened later takes its number and receives the run's output.
bool FillClosedStandardHandles() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0 && null_fd != fd) close(null_fd);
    }
  }
  return true;
}

}  // namespace

ConsoleDevices::ConsoleDevices()
    : handles_filled_(FillClosedStandardHandles()),
      output_redirected_(isatty(STDOUT_FILENO) == 0),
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
