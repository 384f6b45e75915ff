#include "screening/scan_text_loader.hpp"

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;

}  // namespace

void LoadScanText(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(state.process_file.view(), kChannel, io::ChannelMode::kReading);
  while (!channels.AtEndOfText(kChannel)) {
    const io::Text line = channels.ReadLine(kChannel);
    // The old text, the line, the two joined, and that with the space: all held at once.
    const io::Text with_line = io::Join(runtime.pool, state.scan_text.view(), line.view());
    state.scan_text = io::Join(runtime.pool, with_line.view(), " ");
  }
  channels.CloseChannels({kChannel});
}

}  // namespace purgolix::screening
