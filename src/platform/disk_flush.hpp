// Getting what this run wrote onto the disk, and only that: the file systems of the files at
// hand are written out, never every file system of the host, and a renamed file's directory
// is written so that the new name survives a power cut.
#pragma once

#include <span>
#include <string>

#include "platform/file_system.hpp"

namespace purgolix::platform {

// Writes out each file system that holds one of `host_paths` (or, for a name that is not an
// ordinary file, its directory), once each. What cannot be reached is passed over.
void FlushFileSystemsOf(std::span<const std::string> host_paths);

// Writes the directory `dir` to the disk, its entries as they now stand.
HostError FlushDirectory(const std::string& dir);

}  // namespace purgolix::platform
