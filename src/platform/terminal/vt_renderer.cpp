#include "platform/terminal/vt_renderer.hpp"

#include <algorithm>

#include "platform/terminal/cp437.hpp"

namespace purgolix::platform {
namespace {

// Every sequence this renderer sends (CSI = ESC [):
//   CSI row ; col H        cursor position
//   CSI 0 ; fg ; bg [; 5] m  colours: fg 30-37 / 90-97, bg 40-47, 5 blink
//   CSI n X                erase n cells from the cursor in the current colours: a row's
//                          screen columns, which on a wider terminal are not the whole row
//   ESC D                  index: down one row, scrolling at the region's bottom
//   CSI top ; bottom r     scroll region; CSI r resets it (both home the cursor)
//   CSI ? 25 l / h         hide / show the cursor
//   CSI n SP q             cursor shape: 3 blinking underline, 1 blinking block, 0 default
//   ESC 7 / ESC 8          save / restore the cursor (around the region reset)
//   BEL                    the beep
//   CSI 6 n                where is the cursor? (answered CSI row ; col R)
constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kIndex =
    "\x1b"
    "D";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kCursorQuery = "\x1b[6n";
constexpr std::string_view kRestore =
    "\x1b[0m\x1b"
    "7\x1b[r\x1b"
    "8\x1b[?25h";
constexpr std::string_view kRestoreWithShape =
    "\x1b[0m\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0 q\x1b[?25h";

// The PC numbers its colours blue-green-red from bit 0, ANSI red-green-blue: bits 0 and 2
// change places, green and the intensity bit stay.
int AnsiColour(int pc_colour) {
  return (pc_colour & 0x0A) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

// A byte that a terminal would take as a control if sent raw: shown as a stand-in instead,
// so the terminal's cursor never leaves the model's.
bool IsTerminalControl(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0);
}

}  // namespace

VtRenderer::VtRenderer(int columns, int rows, bool utf8, int cursor_row, int cursor_column)
    : columns_(columns),
      rows_(rows),
      utf8_(utf8),
      terminal_row_(cursor_row),
      terminal_column_(cursor_column),
      wanted_row_(cursor_row),
      wanted_column_(cursor_column) {}

void VtRenderer::CellsWritten(int row, int column, std::span<const Cell> cells) {
  MoveCursor(row, column);
  for (const Cell& cell : cells) {
    SetAttribute(cell.attribute);
    PutGlyph(cell.byte);
  }
  terminal_column_ = column + static_cast<int>(cells.size());
  if (terminal_column_ > columns_) terminal_column_ = 0;
}

// A window of one row (a screen of two) has no scroll region: blanking its row is its scroll.
void VtRenderer::WindowScrolled(std::uint8_t attribute) {
  SetAttribute(attribute);
  if (rows_ > 2) {
    MoveCursor(rows_ - 1, 1);
    out_ += kIndex;
  }
  EraseRow(rows_ - 1);
}

// Outside the text window's scroll region: the region is widened to the whole screen for the
// one index at the bottom row, then confined to the window again. The region names the
// screen's rows: in one of a taller terminal's whole height, the index at the screen's bottom
// row would only move the cursor down.
void VtRenderer::ScreenScrolled(std::uint8_t attribute) {
  SetAttribute(attribute);
  if (rows_ > 2) {
    AppendRegion(out_, rows_);
    terminal_row_ = 0;
  }
  MoveCursor(rows_, 1);
  out_ += kIndex;
  EraseRow(rows_);
  if (rows_ > 2) {
    AppendRegion(out_, rows_ - 1);
    terminal_row_ = 0;
  }
}

void VtRenderer::RowsBlanked(int first, int last, std::uint8_t attribute) {
  SetAttribute(attribute);
  for (int row = first; row <= last; ++row) EraseRow(row);
}

void VtRenderer::CursorMoved(int row, int column) {
  wanted_row_ = row;
  wanted_column_ = std::min(column, columns_);  // line-full: the cursor shows in the last column
}

void VtRenderer::Begin() {
  out_ += kHideCursor;
  if (rows_ > 2) {
    AppendRegion(out_, rows_ - 1);
    terminal_row_ = 0;
  }
}

void VtRenderer::ShowCursor(CursorShape shape) {
  out_ += shape == CursorShape::kUnderline ? kUnderlineCursor : kBlockCursor;
  out_ += kShowCursor;
  cursor_shown_ = true;
  cursor_shape_ = shape;
  shape_set_ = true;
}

void VtRenderer::HideCursor() {
  out_ += kHideCursor;
  cursor_shown_ = false;
}

void VtRenderer::Bell() { out_ += '\a'; }

std::string VtRenderer::TakeOutput() {
  MoveCursor(wanted_row_, wanted_column_);
  std::string taken;
  taken.swap(out_);
  return taken;
}

std::string VtRenderer::ResumeSequence() const {
  std::string out;
  if (attribute_ >= 0) AppendAttribute(out, static_cast<std::uint8_t>(attribute_));
  out += kHideCursor;
  if (rows_ > 2) AppendRegion(out, rows_ - 1);
  AppendPosition(out, wanted_row_, wanted_column_);
  if (cursor_shown_) {
    out += cursor_shape_ == CursorShape::kUnderline ? kUnderlineCursor : kBlockCursor;
    out += kShowCursor;
  }
  return out;
}

std::string_view VtRenderer::RestoreSequence() const {
  return shape_set_ ? kRestoreWithShape : kRestore;
}

std::string_view VtRenderer::RestoreSequenceWithoutShape() { return kRestore; }

std::string_view VtRenderer::CursorQuery() { return kCursorQuery; }

void VtRenderer::MoveCursor(int row, int column) {
  if (row == terminal_row_ && column == terminal_column_) return;
  AppendPosition(out_, row, column);
  terminal_row_ = row;
  terminal_column_ = column;
}

void VtRenderer::SetAttribute(std::uint8_t attribute) {
  if (attribute == attribute_) return;
  attribute_ = attribute;
  AppendAttribute(out_, attribute);
}

void VtRenderer::AppendAttribute(std::string& out, std::uint8_t attribute) {
  const int foreground = AnsiColour(attribute & 0x0F);
  const int background = AnsiColour((attribute >> 4) & 0x07);
  out += kCsi;
  out += "0;";
  out += std::to_string(foreground < 8 ? 30 + foreground : 90 + foreground - 8);
  out += ';';
  out += std::to_string(40 + background);
  if ((attribute & 0x80) != 0) out += ";5";
  out += 'm';
}

void VtRenderer::AppendRegion(std::string& out, int last_row) {
  out += kCsi;
  out += "1;";
  out += std::to_string(last_row);
  out += 'r';
}

void VtRenderer::AppendPosition(std::string& out, int row, int column) {
  out += kCsi;
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

void VtRenderer::EraseRow(int row) {
  MoveCursor(row, 1);
  out_ += kCsi;
  out_ += std::to_string(columns_);
  out_ += 'X';
}

void VtRenderer::PutGlyph(std::uint8_t byte) {
  if (byte == 0) {
    out_ += ' ';
  } else if (utf8_) {
    AppendUtf8(out_, Cp437ToUnicode(byte));
  } else {
    out_ += IsTerminalControl(byte) ? '?' : static_cast<char>(byte);
  }
}

}  // namespace purgolix::platform
