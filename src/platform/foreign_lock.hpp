// Whether another process holds an advisory lock on an open file, found without taking a
// lock of any kind: a lock of our own, however brief, would look foreign to a run beside us.
#pragma once

#include <sys/stat.h>

namespace purgolix::platform {

// A record lock (fcntl, traditional or per open file) or a whole-file lock (flock) on the
// file of `fd`, held by anyone else; `st` is the file's status. This process holds none on
// the files it tests.
bool LockedByAnother(int fd, const struct stat& st);

// A record lock on the file of `fd` that conflicts with writing it.
bool RecordLocked(int fd);

}  // namespace purgolix::platform
