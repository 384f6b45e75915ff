#include "screening/presence_probe.hpp"

namespace purgolix::screening {
namespace {

constexpr int kAppendChannel = 5;
constexpr int kReadChannel = 6;

}  // namespace

bool PresenceProbe(io::Runtime& runtime, std::string_view name) {
  io::ChannelTable& channels = runtime.channels;
  channels.CloseChannels({kAppendChannel, kReadChannel});
  const std::string host_path = channels.HostPathOf(name);
  platform::FileIdentity ignored;
  const bool existed = channels.files().Identify(host_path, ignored);
  // Opening for appending needs read and write access, and creates a missing file.
  channels.OpenChannel(name, kAppendChannel, io::ChannelMode::kAppending);
  channels.OpenChannel(name, kReadChannel, io::ChannelMode::kReading);
  const bool no_text = channels.AtEndOfText(kReadChannel);
  channels.CloseChannels({kAppendChannel, kReadChannel});
  if (no_text && !existed) channels.files().Remove(host_path);
  return !no_text;
}

}  // namespace purgolix::screening
