// What must not outlive the process when a signal ends it: the temporary file that the file
// replacement is filling. The signal handler calls RemovePendingTemporaryFile(), which only
// uses async-signal-safe calls.
#pragma once

#include <string>

namespace purgolix::platform {

// Notes a file to remove if a signal ends the process before ForgetTemporaryFile(): the
// entry `name` of the directory open on `dir_fd`, wherever that directory has been moved
// meanwhile; or, without a directory, the file at `path`.
void NoteTemporaryFile(int dir_fd, const std::string& name);
void NoteTemporaryFile(const std::string& path);
void ForgetTemporaryFile();
// Async-signal-safe: unlinks the noted file, if any.
void RemovePendingTemporaryFile();

}  // namespace purgolix::platform
