// The run's terminal mode and its undoing on every exit path: a normal end, exit(), and the
// signals that end the process (SIGTERM, SIGHUP, SIGQUIT), whose handler uses only
// async-signal-safe calls.
#pragma once

#include <string_view>

namespace purgolix::platform {

// Once per process: SIGPIPE ignored (a closed output loses text silently), handlers for the
// ending signals (they restore the terminal, remove a pending temporary file and end the
// process as the signal would have), and the restore at exit.
void InstallExitHandlers();

// Records the keyboard's terminal settings and sets the run's: bytes one by one, no echo,
// Ctrl-C and Ctrl-Z as plain bytes, no flow control, Enter as 13. `restore_bytes` go to
// `screen_fd` when the terminal is put back (-1: nothing to write or no keyboard).
void EnterRunMode(int keyboard_fd, int screen_fd, std::string_view restore_bytes);

// Puts back what EnterRunMode changed; async-signal-safe, and does nothing a second time.
void LeaveRunMode();

}  // namespace purgolix::platform
