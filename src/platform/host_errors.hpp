// The classes of the host's error numbers, and the directory part of a host path.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace purgolix::platform {

HostError FromErrno(int error);

// "/a/b/c" gives "/a/b"; a name in the root, or without a slash, gives "/".
std::string ParentDirectory(const std::string& path);

}  // namespace purgolix::platform
