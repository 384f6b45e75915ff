// What must not outlive the process when a signal ends it: the temporary file that the file
// replacement is filling. The signal handler calls RemovePendingTemporaryFile(), which only
// uses async-signal-safe calls.
#pragma once

#include <string>

namespace purgolix::platform {

// Notes a file to remove if a signal ends the process before ForgetTemporaryFile().
void NoteTemporaryFile(const std::string& path);
void ForgetTemporaryFile();
// Async-signal-safe: unlinks the noted file, if any.
void RemovePendingTemporaryFile();

}  // namespace purgolix::platform
