// The binary on a real terminal: a pseudo-terminal whose screen a terminal emulator keeps,
// as a user would see it.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <chrono>
#include <cstring>

#include "support/pty_session.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kLightRed = 9;  // ANSI bright red: the PC's colour 12
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
const std::string kMarker = "\u25A0";  // code page 437's 0xFE

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Earlier output on the terminal: every row written, the cursor left on the bottom row.
std::string EarlierOutput() {
  std::string text;
  for (int row = 1; row <= 24; ++row) text += "old line " + std::to_string(row) + "\r\n";
  return text + "$ purgolix";
}

class TerminalTest : public ::testing::Test {
 protected:
  void Configure(const std::string& process) {
    dir_.Write("PURGOLIX.CFG", process + "\r\nnotice.txt\r\n");
  }
  void CleanFileToScreen() {
    Configure("letter.txt");
    dir_.Write("LETTER.TXT", "Hello there\r\n");
    dir_.Write("BADWORDS.CTL", "darn\r\n");
  }
  // Starts the binary (under `shell` when given) on the terminal, or skips the test.
  bool Start(PtyOptions options = {}, const std::string& shell = {}) {
    options.directory = dir_.path();
    std::vector<std::string> argv{PURGOLIX_BINARY};
    if (!shell.empty()) argv = {"/bin/sh", "-c", shell, PURGOLIX_BINARY};
    std::string why;
    session_ = PtySession::Start(argv, options, why);
    if (!session_) {
      skip_reason_ = why;
      return false;
    }
    session_->Preload(EarlierOutput());
    return true;
  }
  void ExpectTerminalPutBack() {
    EXPECT_TRUE(SameSettings(session_->Settings(), session_->initial_settings()))
        << "terminal settings changed";
    EXPECT_TRUE(session_->cursor_visible());
  }

  ScratchDir dir_;
  std::unique_ptr<PtySession> session_;
  std::string skip_reason_;
};

#define START_OR_SKIP(...) \
  if (!Start(__VA_ARGS__)) GTEST_SKIP() << skip_reason_

TEST_F(TerminalTest, AScreeningRunClearsTheScreenAndShowsTheBannerInItsColours) {
  CleanFileToScreen();
  START_OR_SKIP();
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(session_->ScreenText(),
            kMarker + " Purgolix! Version 1.10\n" + kMarker +
                " Copyright (C) 1996 Purgolix Software\n\nNo Bad Words Found!\n" +
                std::string(21, '\n'));
  for (int row : {1, 2}) {
    EXPECT_EQ(session_->Cell(row, 1).foreground, kLightRed) << "marker of row " << row;
    EXPECT_EQ(session_->Cell(row, 1).background, kBlack);
    EXPECT_EQ(session_->Cell(row, 3).foreground, kLightGrey) << "text of row " << row;
    EXPECT_EQ(session_->Cell(row, 3).background, kBlack);
  }
  EXPECT_EQ(session_->Cell(4, 1).foreground, kLightGrey);
  EXPECT_EQ(session_->cursor_row(), 5);
  EXPECT_EQ(session_->cursor_column(), 1);
  ExpectTerminalPutBack();
}

TEST_F(TerminalTest, AFailureShowsTheReportAndWaitsForAKey) {
  Configure("NODIR\\X.TXT");
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session_->RowText(4), "");
  EXPECT_EQ(session_->RowText(5).rfind("Path not found in module PURGOLIX at address ", 0), 0u)
      << session_->ScreenText();
  EXPECT_EQ(session_->RowText(6), "");
  EXPECT_EQ(session_->RowText(7), "Hit any key to return to system");
  EXPECT_EQ(session_->WaitForExit(milliseconds(300)), std::nullopt) << "did not wait";
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());  // keys typed before are thrown away
  session_->Send("k");
  EXPECT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(session_->cursor_row(), 8);
  ExpectTerminalPutBack();
}

TEST_F(TerminalTest, SigtermPutsTheTerminalBackBeforeTheProcessEnds) {
  Configure("NODIR\\X.TXT");
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_FALSE(session_->cursor_visible());
  session_->Signal(SIGTERM);
  EXPECT_EQ(session_->WaitForExit(), 128 + SIGTERM);
  ExpectTerminalPutBack();
}

// The key is typed once the pause has begun. That a fresh key ends a pause early is held
// in the console's own test, where a pause outlasts the test's patience.
TEST_F(TerminalTest, APauseEndsAtAKeyThatTheShellThenReads) {
  Configure("absent.txt");
  START_OR_SKIP({}, "\"$0\"; printf 'shell got: '; dd bs=1 count=1 2>/dev/null; echo");
  ASSERT_TRUE(session_->WaitForText("File Not Found! Try Again..."));
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("q");
  EXPECT_TRUE(session_->WaitForText("shell got: q")) << session_->ScreenText();
  EXPECT_EQ(session_->WaitForExit(), 0);
}

TEST_F(TerminalTest, ACursorOnTheBottomRowPrintsAboveItAndTheBottomRowStays) {
  dir_.Write("PURGOLIX.CFG", "letter.txt");  // corrupt: printed where the cursor stands
  START_OR_SKIP();
  ASSERT_EQ(session_->WaitForExit(), 0);
  // The cursor moved up from the bottom row keeping its column; the window scrolled once
  // before the text and once for its line end. The bottom row never moves.
  EXPECT_EQ(session_->RowText(1), "old line 3");
  EXPECT_EQ(session_->RowText(22), "old line 24");
  EXPECT_EQ(session_->RowText(23),
            std::string(10, ' ') + "Config File PURGOLIX.CFG is Corrupt or Invalid!");
  EXPECT_EQ(session_->RowText(24), "");
  EXPECT_EQ(session_->RowText(25), "$ purgolix");
  EXPECT_EQ(session_->cursor_row(), 24);
  EXPECT_EQ(session_->cursor_column(), 1);
  ExpectTerminalPutBack();
}

TEST_F(TerminalTest, WithStandardOutputRedirectedTheFileGetsTheTextAndTheScreenIsCleared) {
  CleanFileToScreen();
  ScratchDir out;
  PtyOptions options;
  options.stdout_file = out.path() / "stdout";
  START_OR_SKIP(options);
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(out.Read("stdout"), RunBannerOutput() + "No Bad Words Found!\r\n");
  EXPECT_EQ(session_->ScreenText(), std::string(25, '\n'));
  ExpectTerminalPutBack();
}

TEST_F(TerminalTest, WithStandardInputRedirectedAFailureDoesNotWait) {
  Configure("NODIR\\X.TXT");
  ScratchDir in;
  in.Write("stdin", "");
  PtyOptions options;
  options.stdin_file = in.path() / "stdin";
  START_OR_SKIP(options);
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(session_->ScreenText().find("Hit any key"), std::string::npos);
  EXPECT_NE(session_->ScreenText().find("Path not found in module PURGOLIX"), std::string::npos);
  ExpectTerminalPutBack();
}

}  // namespace
}  // namespace purgolix::testing
