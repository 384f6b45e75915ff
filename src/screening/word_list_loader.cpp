#include "screening/word_list_loader.hpp"

#include "io/failure.hpp"

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;
constexpr std::size_t kMostEntries = 16384;  // a list block may not pass 65,536 bytes

// Sizes the list afresh for this many entries: the old block goes, a new one is taken.
void SizeList(RunState& state, io::Runtime& runtime, std::size_t entries) {
  state.bad_word_list.clear();
  state.bad_word_list_block.Release();
  if (entries > kMostEntries) io::RaiseFailure(io::failure::kSubscriptOutOfRange);
  state.bad_word_list_block = runtime.pool.ChargeBlock(io::MemoryPool::ListCost(entries));
}

std::size_t CountLines(RunState& state, io::Runtime& runtime) {
  std::size_t count = 0;
  while (!runtime.channels.AtEndOfText(kChannel)) {
    runtime.channels.SkipLine(kChannel);
    ++count;
    SizeList(state, runtime, count);
  }
  return count;
}

}  // namespace

void LoadBadWordList(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  const std::size_t entries = CountLines(state, runtime);
  channels.CloseChannels({kChannel});
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  state.bad_word_list.reserve(entries);
  while (state.bad_word_list.size() < entries && !channels.AtEndOfText(kChannel)) {
    state.bad_word_list.push_back(channels.ReadLine(kChannel));
  }
  channels.CloseChannels({kChannel});
}

}  // namespace purgolix::screening
