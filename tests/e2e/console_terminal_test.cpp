// The console itself on a pseudo-terminal, run in a forked child: the cursor's shapes, keys
// through the decoder, the pause and the restore at exit.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/console/console.hpp"
#include "platform/process/exit_cleanup.hpp"
#include "platform/process/signal_handlers.hpp"
#include "platform/terminal/host_console.hpp"
#include "support/ending_signals.hpp"
#include "support/pty_test.hpp"

namespace purgolix::testing {
namespace {

using platform::KeyKind;

std::string Describe(const std::optional<platform::Key>& key) {
  if (!key) return "none";
  return std::to_string(static_cast<int>(key->kind)) + ":" + std::to_string(key->value);
}

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The console as the tool starts it on the real devices.
struct StartedConsole {
  bool output_signals_ignored = (platform::IgnoreOutputSignals(), true);
  platform::HostConsole host;
  io::Console console{host.devices()};
};

// Each test runs a console of its own in the forked child.
class ConsoleTerminalTest : public PtyTest {
 protected:
  bool Start(const std::function<int()>& body) { return StartFunction(body); }
};

TEST_F(ConsoleTerminalTest, TheCursorShowsOnlyWhileAKeyIsAwaitedInTheShapeAsked) {
  START_OR_SKIP([] {
    StartedConsole started;
    io::Console& console = started.console;
    console.ShowCursor(platform::CursorShape::kUnderline);
    std::string keys = Describe(console.ReadKey());
    console.ShowCursor(platform::CursorShape::kBlock);
    keys += " " + Describe(console.ReadKey());
    console.HideCursor();
    keys += " " + Describe(console.ReadKey());
    console.PrintLine("keys " + keys);
    return 0;
  });
  ASSERT_TRUE(session_->WaitUntil([&] {
    return session_->cursor_visible() &&
           session_->cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  }));
  session_->Send("\x1b[A");
  ASSERT_TRUE(session_->WaitUntil(
      [&] { return session_->cursor_shape() == VTERM_PROP_CURSORSHAPE_BLOCK; }));
  session_->Send("x");
  ASSERT_TRUE(session_->WaitUntil([&] { return !session_->cursor_visible(); }));
  session_->Send("\x1b");  // a lone Esc: told from a sequence by the timeout
  ASSERT_EQ(session_->WaitForExit(), 0);
  const std::string expected = "keys " + Describe(platform::Key{KeyKind::kUp, 0}) + " " +
                               Describe(platform::Key::Byte('x')) + " " +
                               Describe(platform::Key::Byte(27));
  EXPECT_NE(session_->ScreenText().find(expected), std::string::npos) << session_->ScreenText();
  EXPECT_TRUE(session_->cursor_visible());  // put back at the end
}

// The pause begins only once the key typed before it is there: it must not end the pause.
TEST_F(ConsoleTerminalTest, KeysTypedBeforeAPauseDoNotShortenIt) {
  START_OR_SKIP([] {
    StartedConsole started;
    io::Console& console = started.console;
    console.PrintLine("type now");
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    while (poll(&typed, 1, -1) != 1) {
    }
    const long long start = MonotonicMs();
    console.Pause(1);
    const long long paused = MonotonicMs() - start;
    console.PrintLine(paused >= 900 ? "full pause" : "short pause");
    return 0;
  });
  ASSERT_TRUE(session_->WaitForText("type now"));
  session_->Send("a");
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_NE(session_->ScreenText().find("full pause"), std::string::npos) << session_->ScreenText();
}

// A pause far longer than the test's patience ends at a key typed once it has begun, and
// the key stays for whatever reads the keyboard next.
TEST_F(ConsoleTerminalTest, AFreshKeyEndsAPauseAndIsLeftUnread) {
  START_OR_SKIP([] {
    StartedConsole started;
    io::Console& console = started.console;
    console.PrintLine("pausing");
    console.Pause(3600);
    console.PrintLine("after the pause: " + Describe(console.ReadKey()));
    return 0;
  });
  ASSERT_TRUE(session_->WaitForText("pausing"));
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("q");
  ASSERT_EQ(session_->WaitForExit(), 0) << "the key did not end the pause";
  EXPECT_NE(session_->ScreenText().find("after the pause: " + Describe(platform::Key::Byte('q'))),
            std::string::npos)
      << session_->ScreenText();
}

// The terminal answers the cursor query only once the run has given up on it: the report
// that comes in a pause is no key and does not end it; the key typed afterwards does, and
// is left unread.
TEST_F(ConsoleTerminalTest, ALateCursorReportDoesNotEndAPause) {
  PtyOptions options;
  options.cursor_report_delay = std::chrono::milliseconds(400);
  if (!StartFunction(
          [] {
            StartedConsole started;
            io::Console& console = started.console;
            console.PrintLine("pausing");
            console.Pause(3600);
            console.PrintLine(console.KeyWaiting() ? "ended by a key" : "ended by no key");
            console.PrintLine("then: " + Describe(console.ReadKey()));
            return 0;
          },
          options)) {
    GTEST_SKIP() << skip_reason_;
  }
  ASSERT_TRUE(session_->WaitForText("pausing"));
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->delayed_answer_sent(); }));
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("q");
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_NE(session_->ScreenText().find("ended by a key"), std::string::npos)
      << session_->ScreenText();
  EXPECT_NE(session_->ScreenText().find("then: " + Describe(platform::Key::Byte('q'))),
            std::string::npos)
      << session_->ScreenText();
}

TEST_F(ConsoleTerminalTest, AnExitWithoutRestorePutsTheTerminalBackAllTheSame) {
  START_OR_SKIP([]() -> int {
    StartedConsole started;
    io::Console& console = started.console;
    console.SetColours(12, 1);
    console.Print("coloured");
    std::exit(0);  // nothing put back, no destructor
  });
  ASSERT_EQ(session_->WaitForExit(), 0);
  const termios now = session_->Settings();
  const termios& before = session_->initial_settings();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_TRUE(session_->cursor_visible());
  session_->Preload("after");  // text written after the run has the terminal's own colours
  const ScreenCell after = session_->Cell(session_->cursor_row(), session_->cursor_column() - 1);
  EXPECT_EQ(after.foreground, -1);
  EXPECT_EQ(after.background, -1);
}

TEST_F(ConsoleTerminalTest, AnEndingSignalRemovesThePendingTemporaryFileAndPutsTheTerminalBack) {
  ScratchDir dir;
  const std::string temporary = (dir.path() / "PURG0001.TMP").string();
  dir.Write("PURG0001.TMP", "half a copy");
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    const int signal_number = s.number;
    START_OR_SKIP([&temporary] {
      StartedConsole started;
      io::Console& console = started.console;
      platform::NoteTemporaryFile(temporary);
      console.PrintLine("waiting");
      console.ReadKey();
      return 0;
    });
    ASSERT_TRUE(session_->WaitForText("waiting"));
    session_->Signal(signal_number);
    EXPECT_EQ(session_->WaitForExit(), 128 + signal_number);
    EXPECT_FALSE(dir.Exists("PURG0001.TMP"));
    EXPECT_EQ(session_->Settings().c_lflag, session_->initial_settings().c_lflag);
    EXPECT_TRUE(session_->cursor_visible());
    dir.Write("PURG0001.TMP", "half a copy");
  }
}

}  // namespace
}  // namespace purgolix::testing
