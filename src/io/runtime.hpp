// What every step of the run works through: the memory pool, the channels and the console.
#pragma once

#include "io/channels/channel_table.hpp"
#include "io/console/console.hpp"
#include "io/memory_pool.hpp"

namespace purgolix::io {

struct Runtime {
  MemoryPool& pool;
  ChannelTable& channels;
  Console& console;
};

}  // namespace purgolix::io
