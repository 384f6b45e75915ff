// purgolix --check: the run's answer without its consequences.
#pragma once

namespace purgolix::app {

// Goes the run's way on a console without devices and tells on standard output what the run
// would do; returns the exit status: 0 clean, 1 it would replace, 2 it would not screen.
int Check();

}  // namespace purgolix::app
