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

}  // namespace

void LoadScanText(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(state.process_file.view(), kChannel, io::ChannelMode::kReading);
  GrowingText text;
  while (!channels.AtEndOfText(kChannel)) {
    AppendLine(runtime.pool, text, channels.ReadLine(kChannel).view());
  }
  channels.CloseChannels({kChannel});
  // The text takes over the room the growing text gives back.
  text.charge.Release();
  state.scan_text = io::Text(runtime.pool, std::move(text.bytes));
}

}  // namespace purgolix::screening
