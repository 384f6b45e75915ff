#include "platform/terminal_display.hpp"

#include <string>

#include "platform/fd_io.hpp"
#include "platform/terminal_restore.hpp"

namespace purgolix::platform {

void TerminalDisplay::Begin(ScreenPosition cursor) {
  renderer_.emplace(size_.columns, size_.rows, utf8_, cursor.row, cursor.column);
  renderer_->Begin();
}

void TerminalDisplay::AskCursorPosition() { WriteAll(fd_, VtRenderer::CursorQuery()); }

// The bytes that put the terminal back at the end, and the screen after a stop, are kept up
// to date with each write; the end's before it, so that they undo all it may set.
void TerminalDisplay::Flush() {
  const std::string output = renderer_->TakeOutput();
  if (output.empty()) return;
  NoteRestoreBytes(renderer_->RestoreSequence());
  WriteAll(fd_, output);
  NoteResumeBytes(renderer_->ResumeSequence());
}

}  // namespace purgolix::platform
