// The binary on a real terminal under signals from other programs: those that end it put the
// terminal back first, a stop gives the shell a sane terminal until `fg`, and a resize of the
// window leaves the dialogue working.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/ending_signals.hpp"
#include "support/pty_test.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

// Under a shell with job control, as a user runs it: the shell says how the program's job
// ended or stopped, and after a line of input continues a stopped one in the foreground.
constexpr const char* kJobShell =
    "set -m; \"$0\"; echo \"job status $?\"; read line; fg >/dev/null; echo \"job status $?\"";

class SignalsTerminalTest : public PtyTest {
 protected:
  bool RunMode() const { return (session_->Settings().c_lflag & ICANON) == 0; }
  // Sends the stop of `kill -TSTP` while the program waits for a key; returns its pid.
  std::optional<pid_t> SendTheStop() {
    if (!session_->WaitUntilWaitingForInput()) return std::nullopt;
    const auto pid = session_->ProcessRunning(PURGOLIX_BINARY);
    if (pid) kill(*pid, SIGTSTP);
    return pid;
  }
  // Stops the program and waits until it is stopped, for a shell that keeps it so.
  void StopTheProgram() {
    const auto pid = SendTheStop();
    ASSERT_TRUE(pid.has_value());
    ASSERT_TRUE(session_->WaitUntilStopped(*pid));
  }
};

TEST_F(SignalsTerminalTest, AnEndingSignalAtThePromptPutsTheTerminalBackAndWritesNothing) {
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    START_OR_SKIP();
    ASSERT_TRUE(session_->WaitForText("File To Process:"));
    session_->Send("abc");
    ASSERT_TRUE(session_->WaitForText("File To Process: abc"));
    session_->Signal(s.number);
    EXPECT_EQ(session_->WaitForExit(), 128 + s.number);
    EXPECT_TRUE(ShellSettings()) << "terminal settings changed";
    EXPECT_TRUE(session_->cursor_visible());
    EXPECT_FALSE(dir_.Exists("PURGOLIX.CFG"));
  }
}

// While stopped the shell has its own settings back (Enter gives a line end); after `fg`
// the run's are in force again (Enter ends the answer), the cursor where the answer stands.
TEST_F(SignalsTerminalTest, AStopAtThePromptGivesTheShellItsTerminalUntilTheJobContinues) {
  START_OR_SKIP({}, kJobShell);
  ASSERT_TRUE(session_->WaitForText("File To Process:"));
  session_->Send("ab");
  ASSERT_TRUE(session_->WaitForText("File To Process: ab"));
  StopTheProgram();
  ASSERT_TRUE(session_->WaitForText("job status 148")) << session_->ScreenText();
  EXPECT_TRUE(ShellSettings()) << "terminal settings not put back while stopped";
  EXPECT_TRUE(session_->cursor_visible());
  session_->Send("\r");  // the shell's `read`, then `fg`
  ASSERT_TRUE(session_->WaitUntil([&] { return RunMode(); })) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("c\r");
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  EXPECT_EQ(session_->Cell(4, 20).glyph, "c") << session_->ScreenText();
  session_->Send("d\r");
  ASSERT_TRUE(session_->WaitForText("job status 0")) << session_->ScreenText();
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\nd\r\n");
  EXPECT_TRUE(ShellSettings());
}

// Started in the background, the run is stopped as it sets its terminal mode; `fg`, after a
// line of input to the shell, brings it to the foreground.
constexpr const char* kBackgroundShell =
    "set -m; \"$0\" & read line; fg >/dev/null; echo \"job status $?\"";

class BackgroundStartTest : public SignalsTerminalTest {
 protected:
  // Starts the run in the background and brings it to the foreground once it is stopped.
  void StartInTheBackgroundThenFg() {
    START_OR_SKIP({}, kBackgroundShell);
    std::optional<pid_t> pid;
    ASSERT_TRUE(session_->WaitUntil([&] {
      pid = session_->ProcessRunning(PURGOLIX_BINARY);
      return pid.has_value();
    }));
    ASSERT_TRUE(session_->WaitUntilStopped(*pid)) << "a run in the background was not stopped";
    EXPECT_TRUE(ShellSettings()) << "the stopped run changed the shell's terminal";
    session_->Send("\r");
    ASSERT_TRUE(session_->WaitUntil([&] { return RunMode(); })) << session_->ScreenText();
  }
};

// Once in the foreground the run's mode is in force: no echo, Enter ends an answer.
TEST_F(BackgroundStartTest, TheDialogueWorksOnceTheRunIsBroughtToTheForeground) {
  StartInTheBackgroundThenFg();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(session_->WaitForText("File To Process:")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("abc\r");
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  session_->Send("d\r");
  ASSERT_TRUE(session_->WaitForText("job status 0")) << session_->ScreenText();
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\nd\r\n");
  EXPECT_TRUE(ShellSettings());
}

// One key, not echoed and without an Enter, ends the closing key wait.
TEST_F(BackgroundStartTest, TheKeyWaitTakesOneKeyOnceTheRunIsBroughtToTheForeground) {
  dir_.Write("PURGOLIX.CFG", "NODIR\\X.TXT\r\nnotice.txt\r\n");
  StartInTheBackgroundThenFg();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("k");
  ASSERT_TRUE(session_->WaitForText("job status 0")) << session_->ScreenText();
  EXPECT_EQ(session_->ScreenText().find("systemk"), std::string::npos) << session_->ScreenText();
  EXPECT_TRUE(ShellSettings());
}

// Stopped, the run has given the terminal back; the program that holds it next (here the
// shell, in raw mode with the cursor hidden) keeps it as it set it when the stopped run is
// ended by `kill`, which continues it in the background.
TEST_F(SignalsTerminalTest, AStoppedRunEndedInTheBackgroundLeavesTheTerminalAlone) {
  START_OR_SKIP({},
                "set -m; \"$0\"; echo \"job status $?\"; stty raw -echo; "
                "printf '\\033[?25l'; kill -TERM %1; kill -CONT %1; "
                "while wait %1; s=$?; [ $s = 148 ]; do :; done; echo \"ended $s\"; read line");
  ASSERT_TRUE(session_->WaitForText("File To Process:"));
  session_->Send("ab");
  ASSERT_TRUE(session_->WaitForText("File To Process: ab"));
  // The shell ends the job as soon as it sees the stop, so the stopped state may be over
  // before it could be seen: the shell's "148" is the proof of the stop.
  ASSERT_TRUE(SendTheStop().has_value());
  ASSERT_TRUE(session_->WaitForText("job status 148")) << session_->ScreenText();
  ASSERT_TRUE(session_->WaitForText("ended 143")) << session_->ScreenText();
  const termios settings = session_->Settings();
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u) << "the raw mode of the terminal was undone";
  EXPECT_FALSE(session_->cursor_visible()) << "restoring bytes went to the terminal";
  EXPECT_FALSE(dir_.Exists("PURGOLIX.CFG"));
  session_->Send("\n");
}

// The pause of a missing file to process: stopped in it, the run goes on to its end after
// `fg`. The pause lasts about a second; a stop that comes after it cannot be tested.
TEST_F(SignalsTerminalTest, AStopInThePauseGivesTheShellItsTerminalAndTheRunEndsAfterFg) {
  dir_.Write("PURGOLIX.CFG", "absent.txt\r\nnotice.txt\r\n");
  START_OR_SKIP({}, kJobShell);
  ASSERT_TRUE(session_->WaitForText("File Not Found! Try Again..."));
  StopTheProgram();
  ASSERT_TRUE(session_->WaitForText("job status ")) << session_->ScreenText();
  if (session_->ScreenText().find("job status 0") != std::string::npos) {
    GTEST_SKIP() << "the pause was over before the stop came";
  }
  EXPECT_NE(session_->ScreenText().find("job status 148"), std::string::npos);
  EXPECT_TRUE(ShellSettings()) << "terminal settings not put back while stopped";
  session_->Send("\r");
  ASSERT_TRUE(session_->WaitForText("job status 0")) << session_->ScreenText();
  EXPECT_TRUE(ShellSettings());
  EXPECT_TRUE(session_->cursor_visible());
}

// A signal that the shell ignores for the program (`trap ''`, nohup, a background job) stays
// ignored: neither an ending signal nor a stop ends or stops the run, which takes the answers
// typed afterwards and ends as usual. The shell's job control is there for the stop to
// take effect; a stopped program never writes the configuration.
TEST_F(SignalsTerminalTest, ASignalIgnoredAtStartLeavesTheRunGoingOn) {
  const NamedSignal ignored[] = {{SIGHUP, "SIGHUP"},
                                 {SIGTERM, "SIGTERM"},
                                 {SIGINT, "SIGINT"},
                                 {SIGQUIT, "SIGQUIT"},
                                 {SIGTSTP, "SIGTSTP"}};
  for (const NamedSignal& s : ignored) {
    SCOPED_TRACE(s.name);
    std::filesystem::remove(dir_.path() / "PURGOLIX.CFG");
    START_OR_SKIP({}, "set -m; (trap '' HUP TERM INT QUIT TSTP; exec \"$0\"); exit $?");
    ASSERT_TRUE(session_->WaitForText("File To Process:"));
    ASSERT_TRUE(session_->WaitUntilWaitingForInput());
    const auto pid = session_->ProcessRunning(PURGOLIX_BINARY);
    ASSERT_TRUE(pid.has_value());
    kill(*pid, s.number);  // an ignored signal is dropped as it is sent
    session_->Send("abc\rd\r");
    EXPECT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
    EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\nd\r\n");
    EXPECT_TRUE(ShellSettings());
  }
}

// With SIGHUP ignored, a terminal that goes away at the prompt is the end of the input: the
// report (seen where standard output is a file, as under nohup), exit status 0, no file.
TEST_F(SignalsTerminalTest, ATerminalHungUpWithSighupIgnoredIsInputPastEndOfFile) {
  struct Case {
    const char* name;
    bool output_to_file;
  };
  for (const Case c : {Case{"output on the terminal", false}, Case{"output in a file", true}}) {
    SCOPED_TRACE(c.name);
    const ScratchDir out;
    PtyOptions options;
    if (c.output_to_file) options.stdout_file = out.path() / "out";
    START_OR_SKIP(options, "trap '' HUP; exec \"$0\"");
    ASSERT_TRUE(session_->WaitUntilWaitingForInput());
    session_->HangUp();
    EXPECT_EQ(session_->WaitForExit(), 0);
    EXPECT_FALSE(dir_.Exists("PURGOLIX.CFG"));
    if (c.output_to_file) {
      EXPECT_TRUE(EndsWithReport(
          out.Read("out"), SetupBannerOutput() + "File To Process: ", "Input past end of file"))
          << ::testing::PrintToString(out.Read("out"));
    }
  }
}

// The run keeps the size it found at start; a resize neither ends nor disturbs the answer.
TEST_F(SignalsTerminalTest, AResizeDuringTheDialogueLeavesItWorking) {
  struct Size {
    int rows;
    int columns;
  };
  for (const Size size : {Size{30, 100}, Size{20, 60}}) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    std::filesystem::remove(dir_.path() / "PURGOLIX.CFG");
    START_OR_SKIP();
    ASSERT_TRUE(session_->WaitForText("File To Process:"));
    session_->Send("ab");
    ASSERT_TRUE(session_->WaitForText("File To Process: ab"));
    session_->Resize(size.rows, size.columns);
    session_->Send("c\r");
    ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
    session_->Resize(25, 80);
    session_->Send("d\r");
    ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
    EXPECT_EQ(session_->RowText(4), "File To Process: abc");
    EXPECT_EQ(session_->RowText(5), "File To Replace With: d");
    EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\nd\r\n");
  }
}

}  // namespace
}  // namespace purgolix::testing
