// Whether a disk has room for a copy of a given length, asked without writing it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

// kDiskFull when a new file of `length` bytes beside `host_path` would not fit: past the
// process's file-size limit, or more blocks than the file system has free for this user.
// The blocks a file system keeps for its own records are not counted, so a disk within a
// block or two of full may still refuse a copy that this finds room for.
HostError RoomForCopy(const std::string& host_path, std::uint64_t length);

}  // namespace purgolix::platform
