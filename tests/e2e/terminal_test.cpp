// The binary on a real terminal: a pseudo-terminal whose screen a terminal emulator keeps,
// as a user would see it.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_test.hpp"

namespace purgolix::testing {
namespace {

using std::chrono::milliseconds;

constexpr int kLightRed = 9;  // ANSI bright red: the PC's colour 12
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
const std::string kMarker = "\u25A0";  // code page 437's 0xFE

// Earlier output on the terminal: every row written, the cursor left on the bottom row.
std::string EarlierOutput() {
  std::string text;
  for (int row = 1; row <= 24; ++row) text += "old line " + std::to_string(row) + "\r\n";
  return text + "$ purgolix";
}

class TerminalTest : public PtyTest {
 protected:
  void Configure(const std::string& process) {
    dir_.Write("PURGOLIX.CFG", process + "\r\nnotice.txt\r\n");
  }
  void CleanFileToScreen() {
    Configure("letter.txt");
    dir_.Write("LETTER.TXT", "Hello there\r\n");
    dir_.Write("BADWORDS.CTL", "darn\r\n");
  }
  // On a terminal that shows earlier output.
  bool Start(PtyOptions options = {}, const std::string& shell = {}) {
    if (!PtyTest::Start(std::move(options), shell)) return false;
    session_->Preload(EarlierOutput());
    return true;
  }
  void ExpectTerminalPutBack() {
    EXPECT_TRUE(ShellSettings()) << "terminal settings changed";
    EXPECT_TRUE(session_->cursor_visible());
  }
};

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

// The user's cursor is a steady beam. A screening run never sets a cursor shape, so it leaves
// the beam alone; the first run's dialogue sets its own and, at the end, resets the shape to
// the terminal's default, the nearest it can come to the user's.
// The manual shows the banner as the screen does: each line led by the filled square.
TEST(Manual, DrawsTheBannersSquareAsTheScreenShowsIt) {
  std::ifstream page(std::filesystem::path(PURGOLIX_EXAMPLES).parent_path() / "man" / "purgolix.1");
  ASSERT_TRUE(page.good());
  int banner_lines = 0;
  for (std::string line; std::getline(page, line);) {
    if (line.find("Purgolix! Version") == std::string::npos &&
        line.find("Copyright (C) 1996") == std::string::npos) {
      continue;
    }
    ++banner_lines;
    EXPECT_EQ(line.rfind("\\[u25A0] ", 0), 0u) << line;  // U+25A0, as kMarker
  }
  EXPECT_GT(banner_lines, 0);
}

TEST_F(TerminalTest, OnlyARunThatSetACursorShapeResetsIt) {
  struct Case {
    const char* run;
    bool dialogue;
    bool reset;
    int shape_after;  // VTERM_PROP_CURSORSHAPE_*
  };
  for (const Case& c : {Case{"screening", false, false, VTERM_PROP_CURSORSHAPE_BAR_LEFT},
                        Case{"dialogue", true, true, VTERM_PROP_CURSORSHAPE_BLOCK}}) {
    SCOPED_TRACE(c.run);
    std::filesystem::remove(dir_.path() / "PURGOLIX.CFG");
    if (!c.dialogue) CleanFileToScreen();
    START_OR_SKIP();
    session_->Preload("\x1b[6 q");
    if (c.dialogue) {
      ASSERT_TRUE(session_->WaitForText("File To Process:"));
      session_->Send("letter.txt\rnotice.txt\r");
    }
    ASSERT_EQ(session_->WaitForExit(), 0);
    EXPECT_NE(session_->ScreenText().find(c.dialogue ? "Has been configured" : "No Bad Words"),
              std::string::npos);
    EXPECT_EQ(session_->output().find("\x1b[0 q") != std::string::npos, c.reset);
    EXPECT_EQ(session_->cursor_shape(), c.shape_after);
    ExpectTerminalPutBack();
  }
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

// Any one key ends the wait, Ctrl-C too, as a key and not as an interrupt; a key that comes
// as a sequence is taken whole, so the shell's next read gets what is typed after the run.
TEST_F(TerminalTest, TheKeyWaitTakesOneWholeKeyCtrlCIncluded) {
  for (const char* key : {"k", "\x03", "\x1b[A", "\x1b[15~"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(key)));
    Configure("NODIR\\X.TXT");
    START_OR_SKIP({}, "\"$0\"; echo \"status $?\"; dd bs=1 count=1 2>/dev/null | od -An -tx1");
    ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
    ASSERT_TRUE(session_->WaitUntilWaitingForInput());
    session_->Send(key);
    ASSERT_TRUE(session_->WaitForText("status 0")) << session_->ScreenText();
    session_->Send("z\r");  // the run is over: the shell's settings are back
    EXPECT_TRUE(session_->WaitForText(" 7a")) << session_->ScreenText();
    EXPECT_EQ(session_->WaitForExit(), 0);
  }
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
// in the console's own test, where a pause outlasts the test's patience. The shell reads the
// key as its own settings take it: an Enter as the line feed they turn it into.
TEST_F(TerminalTest, APauseEndsAtAKeyThatTheShellThenReads) {
  struct Case {
    const char* key;
    const char* shell_got;  // the byte the shell read, in hex
  };
  for (const Case& c : {Case{"q", "71"}, Case{"\r", "0a"}}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.key)));
    Configure("absent.txt");
    START_OR_SKIP({}, "\"$0\"; printf 'shell got:'; dd bs=1 count=1 2>/dev/null | od -An -tx1");
    ASSERT_TRUE(session_->WaitForText("File Not Found! Try Again..."));
    ASSERT_TRUE(session_->WaitUntilWaitingForInput());
    session_->Send(c.key);
    EXPECT_TRUE(session_->WaitForText(std::string("shell got: ") + c.shell_got))
        << session_->ScreenText();
    EXPECT_EQ(session_->WaitForExit(), 0);
  }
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
