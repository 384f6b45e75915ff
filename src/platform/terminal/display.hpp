// The physical screen the console draws on: it follows the screen model's changes and
// sends them, with the few terminal operations that lie outside the model's cells.
#pragma once

#include "platform/terminal/screen_position.hpp"
#include "platform/terminal/screen_sink.hpp"

namespace purgolix::platform {

// The answer's two cursors: an underline, and in insert mode the PC's lower half block, which
// the terminal shows as a block cursor.
enum class CursorShape { kUnderline, kBlock };

class Display : public ScreenSink {
 public:
  // The run's screen begins (cursor hidden, scrolling confined to the text window), the
  // terminal's cursor standing at `cursor`. Called once, before the model reports anything.
  virtual void Begin(ScreenPosition cursor) = 0;
  // Asks the terminal where its cursor stands; the answer comes with the keys.
  virtual void AskCursorPosition() = 0;
  virtual void Bell() = 0;
  virtual void ShowCursor(CursorShape shape) = 0;
  virtual void HideCursor() = 0;
  // Sends, in one write, everything drawn since the last call.
  virtual void Flush() = 0;
};

}  // namespace purgolix::platform
