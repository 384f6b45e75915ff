// The host's own reason for a refusal of its file services, in words for a person.
#pragma once

#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

// What the host found at `host_path` that made it answer `error`: a FIFO, a directory, a file
// without write permission for its owner, a lock of another program, and so on.
std::string RefusalReason(const std::string& host_path, HostError error);

}  // namespace purgolix::platform
