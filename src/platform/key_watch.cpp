/*
 * Forwards each key-watch call to a free function of the platform layer.
 */
#include "platform/key_watch.hpp"

#include "platform/fd_io.hpp"
#include "platform/terminal_restore.hpp"

namespace purgolix::platform {

std::size_t TerminalKeyWatch::Waiting() const { return BytesWaiting(fd_); }

bool TerminalKeyWatch::WaitReadable(int timeout_ms) {
  // Unqualified, the name would find this member instead.
  return platform::WaitReadable(fd_, timeout_ms);
}

void TerminalKeyWatch::LeaveKeysForTheShell(bool for_the_shell) {
  platform::LeaveKeysForTheShell(for_the_shell);
}

}  // namespace purgolix::platform
