// The pause: counts ticks of the 18.2 Hz timer and ends early at a freshly typed key, which
// it never reads, so the key stays for whatever reads the keyboard next.
#pragma once

#include <cstdint>

#include "platform/process/tick_clock.hpp"
#include "platform/terminal/key_watch.hpp"

namespace purgolix::io {

// `keys` is null when there is no keyboard: then only the time can end the pause, and a
// pause for a key alone returns at once.
void RunPause(std::int32_t seconds, const platform::Clock& clock, platform::KeyWatch* keys);

}  // namespace purgolix::io
