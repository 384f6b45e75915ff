// Which failure a refusal of the host's file services raises.
#pragma once

#include "io/channels/channel_mode.hpp"
#include "platform/files/file_system.hpp"

namespace purgolix::io {

// An open refused in this mode.
int OpenFailure(ChannelMode mode, platform::HostError error);
// A read, write, cut or close refused.
int TransferFailure(platform::HostError error);

}  // namespace purgolix::io
