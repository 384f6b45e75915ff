// Which directory entry a host name reaches. Deleting a file by name takes away one entry,
// so two names are one file to delete only when they reach one entry: another hard link of
// the file is an entry of its own and keeps the file's bytes.
#pragma once

#include <string>

namespace purgolix::platform {

// Whether `path` is the entry that `entry` names, or leads to it through its symbolic links:
// an entry is a directory, its links followed, and a last part taken as it stands (so a
// symbolic link named there is the entry itself). One directory seen through two mounts, or
// spelled in two ways, is one directory.
bool ReachesEntry(const std::string& path, const std::string& entry);

}  // namespace purgolix::platform
