#include "screening/file_replacement.hpp"

#include "io/channels/channel_replacement.hpp"
#include "screening/presence_probe.hpp"

namespace purgolix::screening {
namespace {

constexpr int kReplacementChannel = 1;

}  // namespace

void ReplaceFile(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  io::CloseAndFlush(channels, {state.process_file.view(), state.replacement_file.view()});
  if (PresenceProbe(runtime, state.process_file.view())) {
    io::CheckRemovable(channels, state.process_file.view());
  }
  runtime.console.Print("Replacing File, Please Wait...");
  // A missing replacement file is created, empty, by this open.
  channels.OpenChannel(state.replacement_file.view(), kReplacementChannel,
                       io::ChannelMode::kBinary);
  io::ChannelReplacement copy(channels, state.process_file.view());
  copy.CopyFrom(kReplacementChannel);
  channels.CloseChannels({kReplacementChannel});
  copy.PutInPlace();
  runtime.console.PrintLine("Done!");
}

}  // namespace purgolix::screening
