// A first console: the standard-output route only. The screen route comes with the terminal.
#include "io/console.hpp"

#include <unistd.h>

#include <ctime>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

class StdioConsole final : public Console {
 public:
  StdioConsole()
      : input_redirected_(isatty(STDIN_FILENO) == 0),
        output_redirected_(isatty(STDOUT_FILENO) == 0) {}

  bool input_redirected() const override { return input_redirected_; }
  bool output_redirected() const override { return output_redirected_; }
  void ClearScreen() override { column_ = 1; }
  void SetColours(std::int64_t foreground, std::int64_t background) override {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
      RaiseFailure(failure::kIllegalFunctionCall);
    }
  }
  void PrintText(std::string_view text, bool line_end) override {
    const auto length = static_cast<int>(text.size());
    if (column_ != 1 && !text.empty() && (length >= 256 || length > 80 - (column_ - 1))) {
      OutputLineEnd();
    }
    for (char c : text) OutputChar(static_cast<std::uint8_t>(c));
    if (line_end) OutputLineEnd();
  }
  void Pause(std::int32_t seconds) override {
    timespec t{seconds, 0};
    nanosleep(&t, nullptr);
  }
  void OutputChar(std::uint8_t byte) override {
    if (byte == 13 || byte == 10) return OutputLineEnd();
    Write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    ++column_;
  }
  void OutputLineEnd() override {
    Write("\r\n");
    column_ = 1;
  }
  void ScreenChar(std::uint8_t) override {}
  void ScreenLineEnd() override {}
  void CursorBack() override {}
  void Beep() override { Write("\a"); }
  int CursorColumn() const override { return column_; }
  int CursorRow() const override { return 1; }
  void MoveCursor(int, int) override {}
  int columns() const override { return 80; }
  int rows() const override { return 25; }
  void ShowCursor(CursorShape) override {}
  void HideCursor() override {}
  std::optional<platform::Key> ReadKey() override {
    unsigned char b = 0;
    if (read(STDIN_FILENO, &b, 1) != 1) return std::nullopt;
    return platform::Key::Byte(b == 0 ? 254 : b);
  }
  bool KeyWaiting() override { return false; }
  void FlushTypeAhead() override {}
  void WriteStandardOutput(std::string_view bytes) override { Write(bytes); }
  void ClosingKeyWait() override {}
  void Restore() override {}

 private:
  static void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n <= 0) return;  // a closed or full output loses the text silently
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  bool input_redirected_;
  bool output_redirected_;
  int column_ = 1;
};

}  // namespace

std::unique_ptr<Console> StartConsole() { return std::make_unique<StdioConsole>(); }

}  // namespace purgolix::io
