// The console of this process: the screen model rendered on the terminal, the keyboard, and
// standard input and output with either of them redirected.
#include "io/console.hpp"

#include <unistd.h>

#include <optional>

#include "io/console_pause.hpp"
#include "io/console_stdout_route.hpp"
#include "io/screen_model.hpp"
#include "platform/console_devices.hpp"
#include "platform/fd_io.hpp"
#include "platform/key_watch.hpp"
#include "platform/keyboard.hpp"
#include "platform/redirected_input.hpp"
#include "platform/signal_handlers.hpp"
#include "platform/terminal_facts.hpp"
#include "platform/terminal_restore.hpp"
#include "platform/tick_clock.hpp"
#include "platform/vt_renderer.hpp"

namespace purgolix::io {
namespace {

// The longest wait for the terminal to report its cursor; one that does not answer delays the
// start by about this much.
constexpr int kCursorReportTimeoutMs = 200;
// The pause before "Hit any key to return to system" takes its key: long enough that a key
// still held from before counts as typed before.
constexpr std::int64_t kClosingWaitNs = 100 * 1000 * 1000;

class TerminalConsole final : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override { Restore(); }
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool input_redirected() const override { return devices_.input_redirected(); }
  bool output_redirected() const override { return devices_.output_redirected(); }
  void ClearScreen() override;
  void SetColours(std::int64_t foreground, std::int64_t background) override;
  void PrintText(std::string_view text, bool line_end) override;
  void Pause(std::int32_t seconds) override;
  void OutputChar(std::uint8_t byte) override;
  void OutputLineEnd() override;
  void ScreenChar(std::uint8_t byte) override;
  void ScreenLineEnd() override;
  void CursorBack() override;
  void Beep() override;
  int CursorColumn() const override { return model_->cursor_column(); }
  int CursorRow() const override { return model_->cursor_row(); }
  void MoveCursor(int row, int column) override;
  int columns() const override { return model_->columns(); }
  int rows() const override { return model_->rows(); }
  void ShowCursor(CursorShape shape) override;
  void HideCursor() override;
  std::optional<platform::Key> ReadKey() override;
  bool KeyWaiting() override;
  void FlushTypeAhead() override;
  void WriteStandardOutput(std::string_view bytes) override;
  void ClosingKeyWait() override;
  void Restore() override;

 private:
  // Chooses where ordinary output goes: the screen model, or the redirected standard output with a
  // column count of its own.
  bool screen_route() const { return !devices_.output_redirected(); }
  platform::ScreenPosition StartCursor(platform::ScreenSize size, bool typed_ahead);
  void StartScreen(platform::ScreenSize size, bool typed_ahead);
  void Flush();

  // Must stay ahead of utf8_, whose initialiser reads the two descriptors from it.
  platform::ConsoleDevices devices_;
  // Only a terminal shows glyphs or sends keys, so only then is the locale asked.
  bool utf8_ =
      (devices_.screen_fd() >= 0 || devices_.keyboard_fd() >= 0) && platform::LocaleIsUtf8();
  std::optional<platform::Keyboard> keyboard_;
  std::optional<platform::TerminalKeyWatch> key_watch_;
  std::optional<platform::RedirectedInput> input_;
  std::optional<platform::VtRenderer> renderer_;
  // Holds a pointer to the renderer inside renderer_, so it is declared after it and destroyed
  // before it.
  std::optional<ScreenModel> model_;
  StdoutRoute route_{STDOUT_FILENO};
  platform::MonotonicClock clock_;
  bool restored_ = false;
};

TerminalConsole::TerminalConsole() {
  platform::InstallExitHandlers();
  const int keyboard_fd = devices_.keyboard_fd();
  if (keyboard_fd >= 0) {
    keyboard_.emplace(keyboard_fd, utf8_);
    key_watch_.emplace(keyboard_fd);
  }
  if (devices_.input_redirected()) input_.emplace(STDIN_FILENO);
  // The restore sequence is handed over before StartScreen sends its first bytes to the terminal.
  platform::EnterRunMode(keyboard_fd, devices_.screen_fd(),
                         platform::VtRenderer::RestoreSequence());
  // Must be known before the screen starts, since StartCursor does not query the terminal when
  // keys are already waiting.
  const bool typed_ahead = keyboard_ && keyboard_->TakeOver();
  StartScreen(platform::QueryScreenSize(devices_.screen_fd()), typed_ahead);
}

// The terminal's cursor as it stands; when it cannot be asked, the bottom row, where a
// shell's next line would go. Keys typed ahead are never read to find the report among
// them: they stay for the dialogue or the shell, and the cursor is taken as unknown.
platform::ScreenPosition TerminalConsole::StartCursor(platform::ScreenSize size, bool typed_ahead) {
  // On a screen of 25 rows this is row 25, column 1.
  platform::ScreenPosition unknown{size.rows, 1};
  if (devices_.screen_fd() < 0 || !keyboard_ || typed_ahead) return unknown;
  platform::WriteAll(devices_.screen_fd(), platform::VtRenderer::CursorQuery());
  const auto reported = keyboard_->AwaitCursorReport(kCursorReportTimeoutMs);
  // A report outside the known size, such as row 30 of 25, would put the model's cursor off its
  // own screen, so it counts as no report.
  if (!reported || reported->row > size.rows || reported->column > size.columns) {
    return unknown;
  }
  return *reported;
}

void TerminalConsole::StartScreen(platform::ScreenSize size, bool typed_ahead) {
  const platform::ScreenPosition at = StartCursor(size, typed_ahead);
  if (devices_.screen_fd() >= 0) {
    renderer_.emplace(size.columns, size.rows, utf8_, at.row, at.column);
    renderer_->Begin();
  }
  // Built even without a screen, with a null renderer, because cursor position and size are asked
  // of the model in every case.
  model_.emplace(size.columns, size.rows, at.row, at.column, renderer_ ? &*renderer_ : nullptr);
  Flush();
}

void TerminalConsole::Flush() {
  if (!renderer_) return;
  const std::string output = renderer_->TakeOutput();
  if (output.empty()) return;
  platform::WriteAll(devices_.screen_fd(), output);
  // Noted after each write that had output, so the stored bytes match the state the terminal has
  // just been given.
  platform::NoteResumeBytes(renderer_->ResumeSequence());
}

void TerminalConsole::ClearScreen() {
  model_->ClearScreen();
  Flush();
}

void TerminalConsole::SetColours(std::int64_t foreground, std::int64_t background) {
  // Nothing is flushed here; output that the change may produce goes out with the next flush.
  model_->SetColours(foreground, background);
}

void TerminalConsole::PrintText(std::string_view text, bool line_end) {
  // The fresh-row decision needs the column of the route in force, since the model's cursor does
  // not follow text sent to a file. The screen's width is used for both routes.
  const int column = screen_route() ? model_->cursor_column() : route_.column();
  const bool fresh_row = StartsOnFreshRow(text.size(), column, model_->columns());
  if (!screen_route()) return route_.Print(text, fresh_row, line_end);
  if (fresh_row) model_->LineEnd();
  model_->Print(text);
  if (line_end) model_->LineEnd();
  Flush();
}

void TerminalConsole::Pause(std::int32_t seconds) {
  RunPause(seconds, clock_, key_watch_ ? &*key_watch_ : nullptr);
}

void TerminalConsole::OutputChar(std::uint8_t byte) {
  if (!screen_route()) return route_.Char(byte);
  ScreenChar(byte);
}

void TerminalConsole::OutputLineEnd() {
  if (!screen_route()) return route_.LineEnd();
  ScreenLineEnd();
}

// Goes to the screen model even when standard output is redirected, which is how typed answers can
// still be echoed there.
void TerminalConsole::ScreenChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  model_->Print(std::string_view(&c, 1));
  Flush();
}

void TerminalConsole::ScreenLineEnd() {
  model_->LineEnd();
  Flush();
}

void TerminalConsole::CursorBack() {
  // With only one side redirected the cursor still moves, since an echo may be on the screen.
  if (input_redirected() && output_redirected()) return;
  model_->CursorBack();
  Flush();
}

void TerminalConsole::Beep() {
  if (!screen_route()) return route_.Bytes("\a");
  renderer_->Bell();
  Flush();
}

void TerminalConsole::MoveCursor(int row, int column) {
  model_->MoveCursor(row, column);
  Flush();
}

void TerminalConsole::ShowCursor(CursorShape shape) {
  if (!renderer_) return;
  renderer_->ShowCursor(shape == CursorShape::kUnderline ? platform::CursorShape::kUnderline
                                                         : platform::CursorShape::kBlock);
  Flush();
}

void TerminalConsole::HideCursor() {
  if (!renderer_) return;
  renderer_->HideCursor();
  Flush();
}

// Bytes of a redirected standard input are keys as they are, except 0, taken as 254.
std::optional<platform::Key> TerminalConsole::ReadKey() {
  // Redirected input comes before the keyboard, and its end gives no key. Without either source
  // the answer is no key as well, not a wait.
  if (input_) {
    const auto byte = input_->Read();
    if (!byte) return std::nullopt;
    return platform::Key::Byte(*byte == 0 ? 254 : *byte);
  }
  if (keyboard_) return keyboard_->ReadKey();
  return std::nullopt;
}

bool TerminalConsole::KeyWaiting() {
  if (input_) return input_->Ready();
  return keyboard_ && keyboard_->KeyWaiting();
}

void TerminalConsole::FlushTypeAhead() {
  // Only keys typed at the keyboard are dropped; bytes of a redirected input stay for later reads.
  if (keyboard_) keyboard_->FlushTypeAhead();
}

void TerminalConsole::WriteStandardOutput(std::string_view bytes) {
  if (!screen_route()) return route_.Bytes(bytes);
  model_->WritePlain(bytes);
  Flush();
}

void TerminalConsole::ClosingKeyWait() {
  // Either redirection skips both the message and the wait, so a run in a script ends without a
  // key.
  if (input_redirected() || output_redirected()) return;
  WriteStandardOutput("\r\nHit any key to return to system");
  // The order matters: keys that arrive during the sleep are flushed with the older ones, and only
  // a key typed after that ends the wait. Which key it was is ignored.
  clock_.SleepNanoseconds(kClosingWaitNs);
  FlushTypeAhead();
  if (keyboard_) keyboard_->ReadKey();
  WriteStandardOutput("\r\n");
}

void TerminalConsole::Restore() {
  // May be called early and again by the destructor; the flag lets only the first call act.
  // Pending output is flushed before run mode is left.
  if (restored_) return;
  restored_ = true;
  Flush();
  platform::LeaveRunMode();
}

}  // namespace

std::unique_ptr<Console> StartConsole() { return std::make_unique<TerminalConsole>(); }

}  // namespace purgolix::io
