// What the run does with the signals it can be sent. Each signal whose default action ends
// the process first removes the pending new copy and puts the terminal back; a stop gives
// the shell its terminal settings until the run continues; a file-size limit and a closed
// output are failures of the write, not ends of the process. A signal ignored when the run
// starts stays ignored.
#pragma once

#include <signal.h>

namespace purgolix::platform {

// At the start of every run: SIGXFSZ and SIGPIPE ignored.
void IgnoreOutputSignals();

// Once per process, before the run changes what an ending must undo (the terminal's mode, a
// new copy on the disk): the handlers above, and the terminal put back at exit. Until then a
// signal's own action ends the run, with nothing to undo.
void InstallExitHandlers();

// Adds to `set` every signal whose default action ends the process (those the run handles).
void AddEndingSignals(sigset_t& set);

}  // namespace purgolix::platform
