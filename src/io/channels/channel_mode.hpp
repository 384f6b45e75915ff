// How a channel was opened, and what that lets it do.
#pragma once

namespace purgolix::io {

enum class ChannelMode { kReading, kWriting, kAppending, kBinary };

// Writing and appending put lines out; reading and binary access do not.
constexpr bool IsWriting(ChannelMode mode) {
  return mode == ChannelMode::kWriting || mode == ChannelMode::kAppending;
}

}  // namespace purgolix::io
