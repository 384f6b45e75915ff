// The classes of the host's error numbers.
#pragma once

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

HostError FromErrno(int error);

// The class of a refused read: a handle opened without read access (EBADF) and a refusal of
// access are a read refused; anything else as FromErrno.
HostError ReadClass(int error);

}  // namespace purgolix::platform
