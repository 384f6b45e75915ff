#include "screening/word_list_loader.hpp"

#include "io/failure.hpp"

namespace purgolix::screening {
namespace {

using io::MemoryPool;

constexpr int kChannel = 1;
constexpr std::size_t kMostEntries = 16384;  // a list block may not pass 65,536 bytes

// Sizes the list afresh for this many entries: the old block goes, a new one is taken.
void SizeList(RunState& state, io::Runtime& runtime, std::size_t entries) {
  state.bad_word_list.clear();
  state.bad_word_list_block.Release();
  if (entries > kMostEntries) io::RaiseFailure(io::failure::kSubscriptOutOfRange);
  state.bad_word_list_block = runtime.pool.ChargeBlock(MemoryPool::ListCost(entries));
}

// The counting pass reads each line into a text beside the list sized so far, drops it and
// sizes the list afresh for one entry more. Nothing else changes the pool meanwhile, so
// whether a line and the next sizing find room is arithmetic on the room the list may use.
struct Counting {
  std::size_t room;          // the pool's free room with no list block held
  std::size_t held_at_zero;  // the block held before the first sizing
  std::size_t count = 0;

  bool NextLineFits(std::size_t length) const {
    const std::size_t held = count == 0 ? held_at_zero : MemoryPool::ListCost(count);
    const std::size_t entries = count + 1;
    return MemoryPool::TextCost(length) + held <= room && entries <= kMostEntries &&
           MemoryPool::ListCost(entries) <= room;
  }
};

// Counts the lines that the channel's block holds whole and short and that find room, as
// reading them one by one would; the list is sized once, for the last of them.
void CountShortLines(RunState& state, io::Runtime& runtime, Counting& counting) {
  const std::size_t before = counting.count;
  runtime.channels.TakeShortLines(kChannel, [&](std::string_view line) {
    if (!counting.NextLineFits(line.size())) return false;
    ++counting.count;
    return true;
  });
  if (counting.count != before) SizeList(state, runtime, counting.count);
}

// Any other line is read on its own: it reads the next block, or fails where it fails.
std::size_t CountLines(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  const std::size_t held = state.bad_word_list_block.bytes();
  Counting counting{runtime.pool.free() + held, held};
  for (;;) {
    CountShortLines(state, runtime, counting);
    if (channels.AtEndOfText(kChannel)) return counting.count;
    channels.SkipLine(kChannel);
    SizeList(state, runtime, ++counting.count);
  }
}

// The lines that the channel's block holds whole and short and whose texts find room, up to
// `entries` in the list, taken as ReadLine would take them.
void StoreShortLines(RunState& state, io::Runtime& runtime, std::size_t entries) {
  std::vector<io::Text>& list = state.bad_word_list;
  runtime.channels.TakeShortLines(kChannel, [&](std::string_view line) {
    if (list.size() == entries || !runtime.pool.TextFits(line.size())) return false;
    list.emplace_back(runtime.pool, line.data(), line.size());
    return true;
  });
}

void StoreLines(RunState& state, io::Runtime& runtime, std::size_t entries) {
  io::ChannelTable& channels = runtime.channels;
  state.bad_word_list.reserve(entries);
  for (;;) {
    StoreShortLines(state, runtime, entries);
    if (state.bad_word_list.size() == entries || channels.AtEndOfText(kChannel)) return;
    state.bad_word_list.push_back(channels.ReadLine(kChannel));
  }
}

}  // namespace

void LoadBadWordList(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  const std::size_t entries = CountLines(state, runtime);
  channels.CloseChannels({kChannel});
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  StoreLines(state, runtime, entries);
  channels.CloseChannels({kChannel});
}

}  // namespace purgolix::screening
