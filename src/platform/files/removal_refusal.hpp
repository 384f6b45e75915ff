// What removing a file from its directory would meet, asked without removing it.
#pragma once

#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

// kWriteProtected on a read-only medium; kAccessDenied when the directory may not be changed
// by this process (no write or search right, append-only or immutable), when the sticky bit
// keeps another user's file, or when the file itself is append-only or immutable; else
// kNone. `host_path` names the entry, a symbolic link there being the entry itself.
HostError RemovalRefusal(const std::string& host_path);

}  // namespace purgolix::platform
