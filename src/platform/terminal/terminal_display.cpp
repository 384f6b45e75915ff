#include "platform/terminal/terminal_display.hpp"

#include <string>

#include "platform/terminal/fd_io.hpp"
#include "platform/terminal/terminal_restore.hpp"

namespace purgolix::platform {

void TerminalDisplay::Begin(ScreenPosition cursor) {
  renderer_.emplace(size_.columns, size_.rows, utf8_, cursor.row, cursor.column);
  renderer_->Begin();
}

void TerminalDisplay::AskCursorPosition() { WriteAll(fd_, VtRenderer::CursorQuery()); }

// Once a shape is set, the end of the run puts the terminal's own shape back: noted before
// the shape goes out.
void TerminalDisplay::ShowCursor(CursorShape shape) {
  renderer_->ShowCursor(shape);
  NoteRestoreBytes(renderer_->RestoreSequence());
}

// The bytes that put the screen back after a stop are kept up to date with each write.
void TerminalDisplay::Flush() {
  const std::string output = renderer_->TakeOutput();
  if (output.empty()) return;
  WriteAll(fd_, output);
  NoteResumeBytes(renderer_->ResumeSequence());
}

}  // namespace purgolix::platform
