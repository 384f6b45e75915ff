// The few descriptor calls the console makes, with interrupted calls retried.
#pragma once

#include <cstddef>
#include <string_view>

namespace purgolix::platform {

// Writes all of `bytes`, waiting for room on a descriptor in non-blocking mode; what a
// closed or failing descriptor refuses is lost silently.
void WriteAll(int fd, std::string_view bytes);

// Whether `fd` has input (or its end) within `timeout_ms` (negative: no limit).
bool WaitReadable(int fd, int timeout_ms);

// The bytes the terminal holds for `fd` that no one has read yet.
std::size_t BytesWaiting(int fd);

}  // namespace purgolix::platform
