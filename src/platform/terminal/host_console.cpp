#include "platform/terminal/host_console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/signal_handlers.hpp"
#include "platform/terminal/terminal_restore.hpp"
#include "platform/terminal/vt_renderer.hpp"

namespace purgolix::platform {

HostConsole::HostConsole() : standard_output_(STDOUT_FILENO) {
  devices_.output_redirected = isatty(STDOUT_FILENO) == 0;
  devices_.input_redirected = isatty(STDIN_FILENO) == 0;
  const int screen_fd = devices_.output_redirected ? ControllingTerminal() : STDOUT_FILENO;
  const int keyboard_fd = devices_.input_redirected ? ControllingTerminal() : STDIN_FILENO;
  Wire(screen_fd, keyboard_fd);
}

// The terminal mode is set before the keyboard looks at what was typed ahead: those bytes
// were typed under the shell's mode.
void HostConsole::Wire(int screen_fd, int keyboard_fd) {
  // Only a terminal shows glyphs or sends keys, so only then is the locale asked.
  const bool utf8 = (screen_fd >= 0 || keyboard_fd >= 0) && LocaleIsUtf8();
  if (keyboard_fd >= 0) {
    devices_.keyboard = &keyboard_.emplace(keyboard_fd, utf8);
    devices_.key_watch = &key_watch_.emplace(*keyboard_);
  }
  if (devices_.input_redirected) devices_.redirected_input = &input_.emplace(STDIN_FILENO);
  // No signal may find the terminal changed without the handlers that put it back.
  if (screen_fd >= 0 || keyboard_fd >= 0) InstallExitHandlers();
  EnterRunMode(keyboard_fd, screen_fd, VtRenderer::RestoreSequenceWithoutShape());
  devices_.typed_ahead = keyboard_ && keyboard_->TakeOver();
  devices_.size = QueryScreenSize(screen_fd);
  if (screen_fd >= 0) devices_.display = &display_.emplace(screen_fd, devices_.size, utf8);
  devices_.standard_output = &standard_output_;
  devices_.clock = &clock_;
}

HostConsole::~HostConsole() {
  Restore();
  if (tty_fd_ >= 0) close(tty_fd_);
}

int HostConsole::ControllingTerminal() {
  if (!tty_tried_) {
    tty_tried_ = true;
    tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  return tty_fd_;
}

// A cursor report still on its way would reach the shell, which shows it: it is awaited a
// short while, under the run's mode, where it is not echoed.
void HostConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  if (keyboard_) keyboard_->AwaitLateCursorReport();
  LeaveRunMode();
}

}  // namespace purgolix::platform
