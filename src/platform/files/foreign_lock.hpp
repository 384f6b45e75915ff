// Whether another program holds an advisory lock on an open file. Record locks are asked
// for without taking one. A whole-file lock can only be found by trying to take one: the
// try is released at once, and a refusal counts only when it lasts, since another run's own
// try is over within microseconds.
#pragma once

namespace purgolix::platform {

// A record lock (fcntl, traditional or per open file) or a whole-file lock (flock, shared
// or exclusive) on the file of `fd`, held by another program. This process holds none on
// the files it tests.
bool LockedByAnother(int fd);

// A record lock on the file of `fd` that conflicts with writing it.
bool RecordLocked(int fd);

}  // namespace purgolix::platform
