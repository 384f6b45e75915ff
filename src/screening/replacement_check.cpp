/*
 * Tests removal of the process file only when the probe finds text in it, then tests the copy from
 * the replacement file in either case.
 */
#include "screening/replacement_check.hpp"

#include "io/channels/copy_check.hpp"
#include "screening/presence_probe.hpp"

namespace purgolix::screening {

void CheckReplacement(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.CloseChannels({});
  if (PresenceProbe(runtime, state.process_file.view())) {
    io::CheckRemovable(channels, state.process_file.view());
  }
  io::CheckCopy(channels, state.process_file.view(), state.replacement_file.view());
}

}  // namespace purgolix::screening
