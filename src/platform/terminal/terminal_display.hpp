// The terminal as the console's display: the model's changes rendered as VT output and
// written to the terminal, one write per console operation.
#pragma once

#include <optional>

#include "platform/terminal/display.hpp"
#include "platform/terminal/terminal_facts.hpp"
#include "platform/terminal/vt_renderer.hpp"

namespace purgolix::platform {

class TerminalDisplay final : public Display {
 public:
  // `utf8`: glyphs go out as UTF-8.
  TerminalDisplay(int fd, ScreenSize size, bool utf8) : fd_(fd), size_(size), utf8_(utf8) {}

  void Begin(ScreenPosition cursor) override;
  void AskCursorPosition() override;
  void Bell() override { renderer_->Bell(); }
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override { renderer_->HideCursor(); }
  void Flush() override;

  void CellsWritten(int row, int column, std::span<const Cell> cells) override {
    renderer_->CellsWritten(row, column, cells);
  }
  void WindowScrolled(std::uint8_t attribute) override { renderer_->WindowScrolled(attribute); }
  void ScreenScrolled(std::uint8_t attribute) override { renderer_->ScreenScrolled(attribute); }
  void RowsBlanked(int first, int last, std::uint8_t attribute) override {
    renderer_->RowsBlanked(first, last, attribute);
  }
  void CursorMoved(int row, int column) override { renderer_->CursorMoved(row, column); }

 private:
  int fd_;
  ScreenSize size_;
  bool utf8_;
  std::optional<VtRenderer> renderer_;  // from Begin on
};

}  // namespace purgolix::platform
