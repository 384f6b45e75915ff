#include "io/console/console.hpp"

#include "io/console/console_pause.hpp"

namespace purgolix::io {
namespace {

constexpr int kCursorReportTimeoutMs = 200;
// The pause before "Hit any key to return to system" takes its key: long enough that a key
// still held from before counts as typed before.
constexpr std::int64_t kClosingWaitNs = 100 * 1000 * 1000;

}  // namespace

Console::Console(const platform::ConsoleDevices& devices)
    : devices_(devices), route_(*devices.standard_output), model_(StartScreen()) {
  Flush();
}

// The terminal's cursor as it stands; when it cannot be asked, the bottom row, where a
// shell's next line would go. Keys typed ahead are never read to find the report among
// them: they stay for the dialogue or the shell, and the cursor is taken as unknown.
platform::ScreenPosition Console::StartCursor() {
  const platform::ScreenSize size = devices_.size;
  const platform::ScreenPosition unknown{size.rows, 1};
  if (devices_.display == nullptr || devices_.keyboard == nullptr || devices_.typed_ahead) {
    return unknown;
  }
  devices_.display->AskCursorPosition();
  const auto reported = devices_.keyboard->AwaitCursorReport(kCursorReportTimeoutMs);
  if (!reported || reported->row > size.rows || reported->column > size.columns) {
    return unknown;
  }
  return *reported;
}

ScreenModel Console::StartScreen() {
  const platform::ScreenPosition at = StartCursor();
  if (devices_.display != nullptr) devices_.display->Begin(at);
  return {devices_.size.columns, devices_.size.rows, at.row, at.column, devices_.display};
}

void Console::Flush() {
  if (devices_.display != nullptr) devices_.display->Flush();
}

void Console::ClearScreen() {
  model_.ClearScreen();
  Flush();
}

void Console::SetColours(std::int64_t foreground, std::int64_t background) {
  model_.SetColours(foreground, background);
}

void Console::PrintFitted(std::string_view text, bool line_end) {
  const int column = screen_route() ? model_.cursor_column() : route_.column();
  const bool fresh_row = StartsOnFreshRow(text.size(), column, model_.columns());
  if (!screen_route()) return route_.Print(text, fresh_row, line_end);
  if (fresh_row) model_.LineEnd();
  model_.Print(text);
  if (line_end) model_.LineEnd();
  Flush();
}

void Console::Pause(std::int32_t seconds) {
  RunPause(seconds, *devices_.clock, devices_.key_watch);
}

void Console::OutputChar(std::uint8_t byte) {
  if (!screen_route()) return route_.Char(byte);
  ScreenChar(byte);
}

void Console::OutputLineEnd() {
  if (!screen_route()) return route_.LineEnd();
  ScreenLineEnd();
}

void Console::ScreenChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  model_.Print(std::string_view(&c, 1));
  Flush();
}

void Console::ScreenLineEnd() {
  model_.LineEnd();
  Flush();
}

void Console::CursorBack() {
  if (input_redirected() && output_redirected()) return;
  model_.CursorBack();
  Flush();
}

void Console::Beep() {
  if (!screen_route()) return route_.Bytes("\a");
  if (devices_.display == nullptr) return;
  devices_.display->Bell();
  Flush();
}

void Console::ShowCursor(platform::CursorShape shape) {
  if (devices_.display == nullptr) return;
  devices_.display->ShowCursor(shape);
  Flush();
}

void Console::HideCursor() {
  if (devices_.display == nullptr) return;
  devices_.display->HideCursor();
  Flush();
}

// Bytes of a redirected standard input are keys as they are, except 0, taken as 254.
std::optional<platform::Key> Console::ReadKey() {
  if (devices_.redirected_input != nullptr) {
    const auto key = devices_.redirected_input->ReadKey();
    if (key && *key == platform::Key::Byte(0)) return platform::Key::Byte(254);
    return key;
  }
  if (devices_.keyboard != nullptr) return devices_.keyboard->ReadKey();
  return std::nullopt;
}

bool Console::KeyWaiting() {
  if (devices_.redirected_input != nullptr) return devices_.redirected_input->KeyWaiting();
  return devices_.keyboard != nullptr && devices_.keyboard->KeyWaiting();
}

void Console::FlushTypeAhead() {
  if (devices_.keyboard != nullptr) devices_.keyboard->FlushTypeAhead();
}

void Console::WriteStandardOutput(std::string_view bytes) {
  if (!screen_route()) return route_.Bytes(bytes);
  model_.WritePlain(bytes);
  Flush();
}

void Console::ClosingKeyWait() {
  if (input_redirected() || output_redirected()) return;
  WriteStandardOutput("\r\nHit any key to return to system");
  devices_.clock->SleepNanoseconds(kClosingWaitNs);
  FlushTypeAhead();
  if (devices_.keyboard != nullptr) devices_.keyboard->ReadKey();
  WriteStandardOutput("\r\n");
}

}  // namespace purgolix::io
