#include "screening/presence_probe.hpp"

namespace purgolix::screening {
namespace {

constexpr int kAppendChannel = 5;
constexpr int kReadChannel = 6;

}  // namespace

bool PresenceProbe(io::Runtime& runtime, std::string_view name) {
  io::ChannelTable& channels = runtime.channels;
  channels.CloseChannels({kAppendChannel, kReadChannel});
  // Opening for appending needs read and write access. A missing file is absent once it is
  // known that it could have been created, and that the reading open beside it would find a
  // handle of its own; it is not created, so there is nothing to remove again that another
  // program might have begun to write in the meantime.
  if (!channels.OpenIfPresent(name, kAppendChannel, io::ChannelMode::kAppending)) {
    channels.RequireHandleBeside(io::ChannelMode::kReading);
    return false;
  }
  channels.OpenChannel(name, kReadChannel, io::ChannelMode::kReading);
  const bool no_text = channels.AtEndOfText(kReadChannel);
  channels.CloseChannels({kAppendChannel, kReadChannel});
  return !no_text;
}

}  // namespace purgolix::screening
