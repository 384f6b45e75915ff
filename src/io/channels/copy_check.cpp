#include "io/channels/copy_check.hpp"

#include <array>
#include <cstdint>

#include "io/channels/channel_failures.hpp"
#include "platform/files/copy_room.hpp"

namespace purgolix::io {
namespace {

using platform::HostError;

constexpr int kSourceChannel = 1;
constexpr std::size_t kReadBlock = std::size_t{64} << 10;

// Reads the whole file of the channel, as the copy would, and gives its length.
std::uint64_t ReadToEnd(ChannelTable& channels, const std::source_location& site) {
  std::array<std::uint8_t, kReadBlock> block{};
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t got = channels.ReadAt(kSourceChannel, offset, block, site);
    offset += got;
    if (got < block.size()) return offset;
  }
}

}  // namespace

void CheckCopy(ChannelTable& channels, std::string_view target, std::string_view source,
               std::source_location site) {
  PoolCharge created_source_block;
  const bool present = channels.OpenIfPresent(source, kSourceChannel, ChannelMode::kBinary, site);
  if (!present) created_source_block = channels.ChargeChannelBlock(source, site);
  const std::string target_path = channels.HostPathOf(target, site);
  const HostError refusal = channels.CreateRefusal(target_path);
  if (refusal != HostError::kNone) {
    RaiseHostFailure(OpenFailure(ChannelMode::kBinary, refusal), {target_path, refusal}, site);
  }
  const PoolCharge copy_block = channels.ChargeChannelBlock(target, site);
  // A source that is the target's own entry leaves the copy empty; so does a new source.
  if (present && !channels.ChannelReachesEntry(kSourceChannel, target_path)) {
    const std::uint64_t length = ReadToEnd(channels, site);
    const HostError room = platform::RoomForCopy(target_path, length);
    if (room != HostError::kNone) {
      RaiseHostFailure(TransferFailure(room), {target_path, room}, site);
    }
  }
  channels.CloseChannels({kSourceChannel}, site);
}

}  // namespace purgolix::io
