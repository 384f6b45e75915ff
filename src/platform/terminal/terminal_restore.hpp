// The run's terminal mode and its undoing on every exit path: a normal end, exit(), and the
// signals that end or stop the process, whose handlers use only async-signal-safe calls.
#pragma once

#include <string_view>

namespace purgolix::platform {

// Records the keyboard's terminal settings and sets the run's: bytes one by one, no echo,
// Ctrl-C and Ctrl-Z as plain bytes, no flow control, Enter as 13. `restore_bytes` go to
// `screen_fd` when the terminal is put back (-1: nothing to write or no keyboard).
void EnterRunMode(int keyboard_fd, int screen_fd, std::string_view restore_bytes);
// The bytes that put the terminal back from now on, for a screen that has set more.
void NoteRestoreBytes(std::string_view restore_bytes);

// Whether the keyboard's settings before the run turned an Enter (13) into a line feed (10)
// as it was typed: then a line feed typed ahead of the run is the user's Enter.
bool EnterArrivedAsLineFeed();

// While a pause watches the keyboard without reading it, a key typed then is left for the
// shell after the run: with `for_the_shell` it arrives as the shell's settings take it, an
// Enter as a line feed where they turn it into one; without, as the run reads keys again.
void LeaveKeysForTheShell(bool for_the_shell);

// Puts back what EnterRunMode changed; async-signal-safe, and does nothing a second time,
// nor while a stop has given the terminal back.
void LeaveRunMode();

// While the process is stopped: the terminal as it was before the run, then the run's mode
// and `resume_bytes` (the screen's state, see NoteResumeBytes) once it continues. Both
// async-signal-safe; nothing is changed while the process is not in the foreground.
void SuspendRunMode();
void ResumeRunMode();
// The bytes that put the screen's modes and cursor back as the run last left them.
void NoteResumeBytes(std::string_view resume_bytes);

}  // namespace purgolix::platform
