/*
 * Queries the keyboard's unread bytes after first taking out a late cursor report.
 */
#include "platform/terminal/key_watch.hpp"

#include "platform/terminal/terminal_restore.hpp"

namespace purgolix::platform {

std::size_t TerminalKeyWatch::Waiting() {
  keyboard_.TakeLateCursorReport(0);
  return keyboard_.Unread();
}

bool TerminalKeyWatch::WaitReadable(int timeout_ms) {
  if (!keyboard_.WaitForInput(timeout_ms)) return false;
  // A dropped report may have caused the wake-up, so bytes must remain.
  return !keyboard_.TakeLateCursorReport(0) || keyboard_.Unread() > 0;
}

void TerminalKeyWatch::LeaveKeysForTheShell(bool for_the_shell) {
  // Unqualified, this call would find the member itself and recurse.
  platform::LeaveKeysForTheShell(for_the_shell);
}

}  // namespace purgolix::platform
