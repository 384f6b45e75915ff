// What replacing a file with a copy of another would meet, found without creating, copying
// or changing anything.
#pragma once

#include <source_location>
#include <string_view>

#include "io/channels/channel_replacement.hpp"
#include "io/channels/channel_table.hpp"

namespace purgolix::io {

// Raises, in the replacement's order and as it would raise them: the binary open of `source`
// on channel 1 (a missing source found creatable, its block held as the new channel's
// would be), the new file's creation beside `target`, the new file's block, a read of
// `source` to its end, and the room the copy needs on the disk of `target`. Channel 1 is
// closed again.
void CheckCopy(ChannelTable& channels, std::string_view target, std::string_view source,
               std::source_location site = std::source_location::current());

}  // namespace purgolix::io
