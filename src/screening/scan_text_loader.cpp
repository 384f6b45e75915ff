#include "screening/scan_text_loader.hpp"

#include <string>

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;

// The scan text while it grows: its bytes and its room in the pool. Each line is added in
// place, after the room that joining would need has been found.
struct GrowingText {
  std::string bytes;
  io::PoolCharge charge;
};

// The old text, the line, the two joined and that with the space are all held at once;
// then only the last stays.
void AppendLine(io::MemoryPool& pool, GrowingText& text, std::string_view line) {
  io::PoolCharge with_line = io::ChargeJoin(pool, text.bytes.size() + line.size());
  io::PoolCharge with_space = io::ChargeJoin(pool, text.bytes.size() + line.size() + 1);
  with_line.Release();
  text.charge = std::move(with_space);
  text.bytes.append(line).push_back(' ');
}

// A line that the channel's block holds whole and short, appended straight from it: reading
// it would hold its text, and appending it the two joins, all at once; when that room is
// there and the text stays within its limit, nothing can fail, and only the text's new room
// need be taken. False, with nothing done, for a line that might fail: ReadLine takes it.
bool AppendShortLine(io::MemoryPool& pool, GrowingText& text, std::string_view line) {
  using io::MemoryPool;
  const std::size_t joined = text.bytes.size() + line.size();
  if (joined + 1 > io::Text::kMaxLength || MemoryPool::TextCost(line.size()) +
                                                   MemoryPool::TextCost(joined) +
                                                   MemoryPool::TextCost(joined + 1) >
                                               pool.free()) {
    return false;
  }
  text.charge = pool.ChargeText(joined + 1);
  text.bytes.append(line).push_back(' ');
  return true;
}

}  // namespace

void LoadScanText(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(state.process_file.view(), kChannel, io::ChannelMode::kReading);
  GrowingText text;
  for (;;) {
    channels.TakeShortLines(
        kChannel, [&](std::string_view line) { return AppendShortLine(runtime.pool, text, line); });
    if (channels.AtEndOfText(kChannel)) break;
    AppendLine(runtime.pool, text, channels.ReadLine(kChannel).view());
  }
  channels.CloseChannels({kChannel});
  // The text takes over the room the growing text gives back.
  text.charge.Release();
  state.scan_text = io::Text(runtime.pool, std::move(text.bytes));
}

}  // namespace purgolix::screening
