#include "platform/terminal/terminal_restore.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace purgolix::platform {
namespace {

struct Bytes {
  char data[96] = {};
  std::size_t length = 0;
};

// Fixed storage: the signal handlers touch nothing else.
struct SavedTerminal {
  int keyboard_fd = -1;
  termios settings{};
  termios run_settings{};
  int screen_fd = -1;
  // Each pair written in turn, so that a handler always finds one whole: the other may be
  // half written when the signal comes.
  Bytes restore[2];
  Bytes resume[2];
};
SavedTerminal saved;
volatile sig_atomic_t armed = 0;
// Set while a stop has given the terminal back: whoever holds it then keeps it as they set
// it, also when the run ends before it has the terminal again.
volatile sig_atomic_t handed_back = 0;
volatile sig_atomic_t restore_index = 0;
volatile sig_atomic_t resume_index = 0;

void Store(Bytes& to, std::string_view bytes) {
  to.length = std::min(bytes.size(), sizeof to.data);
  std::memcpy(to.data, bytes.data(), to.length);
}

// Into the pair's other half, which then takes over.
void StoreInTurn(Bytes (&pair)[2], volatile sig_atomic_t& index, std::string_view bytes) {
  const int next = 1 - index;
  Store(pair[next], bytes);
  index = next;
}

void WriteBytes(const Bytes& bytes) {
  if (saved.screen_fd < 0) return;
  const char* data = bytes.data;
  std::size_t left = bytes.length;
  while (left > 0) {
    const ssize_t n = write(saved.screen_fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A setting stopped by SIGTTOU (the run in the background) is interrupted once the process
// continues: it is made again, now in the foreground.
bool SetTerminal(int fd, const termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void SetKeyboard(const termios& settings) {
  if (saved.keyboard_fd >= 0) SetTerminal(saved.keyboard_fd, settings);
}

// A process in the background that changes the terminal is stopped for it (SIGTTOU).
bool InForeground() {
  const int fd = saved.keyboard_fd >= 0 ? saved.keyboard_fd : saved.screen_fd;
  return fd < 0 || tcgetpgrp(fd) == getpgrp();
}

termios RunSettings(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

}  // namespace

// Armed before the mode is set: a run started in the background is stopped by that setting,
// and the continue that brings it to the foreground then puts the run's mode in force.
void EnterRunMode(int keyboard_fd, int screen_fd, std::string_view restore_bytes) {
  armed = 0;
  handed_back = 0;
  saved.keyboard_fd = -1;
  saved.screen_fd = screen_fd;
  StoreInTurn(saved.restore, restore_index, restore_bytes);
  const bool has_settings = keyboard_fd >= 0 && tcgetattr(keyboard_fd, &saved.settings) == 0;
  if (has_settings) {
    saved.run_settings = RunSettings(saved.settings);
    saved.keyboard_fd = keyboard_fd;
  }
  armed = 1;
  if (has_settings && !SetTerminal(keyboard_fd, saved.run_settings)) saved.keyboard_fd = -1;
}

void NoteRestoreBytes(std::string_view restore_bytes) {
  StoreInTurn(saved.restore, restore_index, restore_bytes);
}

bool EnterArrivedAsLineFeed() {
  const tcflag_t input = saved.settings.c_iflag;
  return saved.keyboard_fd >= 0 && (input & ICRNL) != 0 && (input & IGNCR) == 0;
}

// The run's own settings change with it, so that a stop and continue during the pause keep
// the shell's Enter.
void LeaveKeysForTheShell(bool for_the_shell) {
  if (armed == 0 || saved.keyboard_fd < 0) return;
  const auto enter = static_cast<tcflag_t>(ICRNL);
  tcflag_t& input = saved.run_settings.c_iflag;
  input = for_the_shell && EnterArrivedAsLineFeed() ? (input | enter) : (input & ~enter);
  if (InForeground()) SetTerminal(saved.keyboard_fd, saved.run_settings);
}

void LeaveRunMode() {
  if (armed == 0) return;
  armed = 0;
  if (handed_back != 0) return;
  WriteBytes(saved.restore[restore_index]);
  SetKeyboard(saved.settings);
}

void SuspendRunMode() {
  if (armed == 0 || !InForeground()) return;
  WriteBytes(saved.restore[restore_index]);
  SetKeyboard(saved.settings);
  handed_back = 1;
}

void ResumeRunMode() {
  if (armed == 0 || !InForeground()) return;
  handed_back = 0;
  SetKeyboard(saved.run_settings);
  WriteBytes(saved.resume[resume_index]);
}

void NoteResumeBytes(std::string_view resume_bytes) {
  StoreInTurn(saved.resume, resume_index, resume_bytes);
}

}  // namespace purgolix::platform
