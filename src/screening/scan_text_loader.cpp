#include "screening/scan_text_loader.hpp"

#include <string>

#include "io/failure.hpp"

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;

// The scan text while it grows: its bytes and its room in the pool. Each line is added in
// place, after the room that joining would need has been found.
struct GrowingText {
  std::string bytes;
  io::PoolCharge charge;
};

// Room for a join of `length` bytes: without room in the pool out of string space, and only
// then, past the longest text, an illegal function call.
io::PoolCharge ChargeJoin(io::MemoryPool& pool, std::size_t length,
                          std::source_location site = std::source_location::current()) {
  io::PoolCharge room = pool.ChargeText(length, site);
  if (length > io::Text::kMaxLength) io::RaiseFailure(io::failure::kIllegalFunctionCall, site);
  return room;
}

// The old text, the line, the two joined and that with the space are all held at once;
// then only the last stays.
void AppendLine(io::MemoryPool& pool, GrowingText& text, std::string_view line) {
  io::PoolCharge with_line = ChargeJoin(pool, text.bytes.size() + line.size());
  io::PoolCharge with_space = ChargeJoin(pool, text.bytes.size() + line.size() + 1);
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
