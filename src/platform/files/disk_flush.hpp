// Getting what this run wrote onto the disk, and only that: the files at hand are written
// out, never a whole file system with other programs' data, and a renamed file's directory
// is written so that the new name survives a power cut.
#pragma once

#include <span>
#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

// Writes out the ordinary files of `host_paths`, each file once. A name that is missing, is
// no ordinary file or cannot be opened without waiting is passed over.
void FlushFiles(std::span<const std::string> host_paths);

// Writes the directory open on `dir_fd` to the disk, its entries as they now stand.
HostError FlushDirectory(int dir_fd);

}  // namespace purgolix::platform
