#include "platform/terminal_restore.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/exit_cleanup.hpp"

namespace purgolix::platform {
namespace {

// Fixed storage: the signal handler touches nothing else.
struct SavedTerminal {
  int keyboard_fd = -1;
  termios settings{};
  int screen_fd = -1;
  char restore_bytes[64] = {};
  std::size_t restore_length = 0;
};
SavedTerminal saved;
volatile sig_atomic_t armed = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

void WriteRestoreBytes() {
  const char* data = saved.restore_bytes;
  std::size_t left = saved.restore_length;
  while (left > 0) {
    const ssize_t n = write(saved.screen_fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  LeaveRunMode();
  RemovePendingTemporaryFile();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  errno = saved_errno;
  raise(signal_number);  // delivered, with its default action, when this handler returns
}

void RestoreAtExit() { LeaveRunMode(); }

termios RunSettings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

void InstallExitHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (int s : kEndingSignals) sigaction(s, &action, nullptr);
  std::atexit(RestoreAtExit);
}

void EnterRunMode(int keyboard_fd, int screen_fd, std::string_view restore_bytes) {
  armed = 0;
  saved.keyboard_fd = -1;
  if (keyboard_fd >= 0 && tcgetattr(keyboard_fd, &saved.settings) == 0) {
    const termios run = RunSettings(saved.settings);
    if (tcsetattr(keyboard_fd, TCSANOW, &run) == 0) saved.keyboard_fd = keyboard_fd;
  }
  saved.screen_fd = screen_fd;
  saved.restore_length = std::min(restore_bytes.size(), sizeof saved.restore_bytes);
  std::memcpy(saved.restore_bytes, restore_bytes.data(), saved.restore_length);
  armed = 1;
}

void LeaveRunMode() {
  if (armed == 0) return;
  armed = 0;
  if (saved.screen_fd >= 0) WriteRestoreBytes();
  if (saved.keyboard_fd >= 0) tcsetattr(saved.keyboard_fd, TCSANOW, &saved.settings);
}

}  // namespace purgolix::platform
