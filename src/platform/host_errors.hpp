// The classes of the host's error numbers, and the directory part of a host path.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace purgolix::platform {

HostError FromErrno(int error);

// The class of a refused read: a handle opened without read access (EBADF) and a refusal of
// access are a read refused; anything else as FromErrno.
HostError ReadClass(int error);

// "/a/b/c" gives "/a/b"; a name in the root, or without a slash, gives "/".
std::string ParentDirectory(const std::string& path);

}  // namespace purgolix::platform
