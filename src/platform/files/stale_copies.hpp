// The new files that the file replacement prepares beside the file to process, by name:
// ".PURGOLIX.<pid>.<n>". A run killed outright, or a power cut, leaves one behind holding a
// whole replacement; a later run in that directory removes those whose run is gone.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace purgolix::platform {

// Each run tries the names of its own process id with n = 0, 1, ... below this.
inline constexpr int kCopyAttempts = 100;

std::string CopyName(pid_t pid, int attempt);

// The process id in `name` when it has exactly the copy's form (two decimal numbers without
// sign or leading zeros); nothing otherwise.
std::optional<pid_t> CopyMaker(std::string_view name);

// Removes from the directory open on `dir_fd` every copy whose run no longer exists: a
// regular file of the copy's name form whose process is not running on this host and that
// no run holds locked, owned by this user, or by anyone when this run may give files away
// (as a run that could do so gives its copy the owner of the file it replaces). Nothing is
// removed on a file system that other hosts share.
void RemoveStaleCopies(int dir_fd);

// Marks the open copy `fd` as in use for as long as it stays open, for runs in other
// process namespaces, which cannot see this process.
void MarkCopyInUse(int fd);

}  // namespace purgolix::platform
