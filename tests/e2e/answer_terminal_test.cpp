// Answers typed on a real terminal in the first run: the echo, the editing keys as the
// terminal sends them, the cursor while a key is awaited, a break, and an answer that wraps.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_test.hpp"

namespace purgolix::testing {
namespace {

// The cursor shapes of overwrite and insert mode.
constexpr int kUnderline = VTERM_PROP_CURSORSHAPE_UNDERLINE;
constexpr int kBlock = VTERM_PROP_CURSORSHAPE_BLOCK;

const std::string kDone = "Purgolix! Has been configured. Thankyou For Trying Purgolix!";

class AnswerTerminalTest : public PtyTest {
 protected:
  // Refused answers (each takes three rows) until the first prompt stands on row 24, the
  // text window's last row.
  void RefuseUntilThePromptIsOnTheWindowsLastRow() {
    ASSERT_TRUE(session_->WaitForText("File To Process:"));
    for (int i = 0; i < 7; ++i) session_->Send("x,y\r");
    ASSERT_TRUE(session_->WaitUntil([&] {
      return session_->RowText(24) == "File To Process:" && session_->cursor_column() == 18;
    })) << session_->ScreenText();
  }
  bool CursorAt(int row, int column, int shape) const {
    return session_->cursor_visible() && session_->cursor_row() == row &&
           session_->cursor_column() == column && session_->cursor_shape() == shape;
  }
};

TEST_F(AnswerTerminalTest, AnswersAreEditedWithTheTerminalsKeys) {
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 18, kUnderline); }))
      << session_->ScreenText();
  EXPECT_EQ(session_->RowText(4), "File To Process:");
  session_->Send("dta.txt\x1b[H\x1b[C\x1b[2~");  // Home, Right, Ins
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 19, kBlock); }))
      << session_->ScreenText();
  session_->Send("a\r");
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  session_->Send("notice.tx\x1b[Dt\x1b[3~\r");  // Left, then overwrite and Del
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(4), "File To Process: data.txt");
  EXPECT_EQ(session_->RowText(5), "File To Replace With: notice.tt");
  EXPECT_EQ(session_->RowText(6), kDone);
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "data.txt\r\nnotice.tt\r\n");
  EXPECT_TRUE(session_->cursor_visible());
}

// With mouse tracking left on by another program, a click and a wheel step come as X10
// reports between the keys; they store nothing. Keys in the kitty protocol's form are the
// keys: Enter ends the answer, Ctrl-U erases it.
TEST_F(AnswerTerminalTest, MouseReportsStoreNothingAndKeysSentByCodeAreKeys) {
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitForText("File To Process:")) << session_->ScreenText();
  session_->Send("ab\x1b[M *%\x1b[M#*%c\x1b[M`*%d\x1b[13u");
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  session_->Send("xy\x1b[117;5un\x1b[27;5;109~");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abcd\r\nn\r\n");
  EXPECT_EQ(session_->RowText(4), "File To Process: abcd");
}

TEST_F(AnswerTerminalTest, CtrlCShowsBreakAfterTheTypedTextAndWritesNothing) {
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitForText("File To Process:")) << session_->ScreenText();
  session_->Send("abc\x1b[H\x03");
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session_->RowText(4), "File To Process: abc*Break*");
  EXPECT_EQ(session_->RowText(5), "Hit any key to return to system");
  // Keys typed before the wait has settled are thrown away.
  EXPECT_EQ(session_->WaitForExit(std::chrono::milliseconds(300)), std::nullopt);
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("k");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_FALSE(dir_.Exists("PURGOLIX.CFG"));
}

// The break and the key wait go out as plain output, which the text window does not hold:
// from its last row the line end goes on to the bottom row.
TEST_F(AnswerTerminalTest, ABreakOnTheWindowsLastRowPutsTheKeyWaitOnTheBottomRow) {
  START_OR_SKIP();
  RefuseUntilThePromptIsOnTheWindowsLastRow();
  session_->Send("abc\x03");
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session_->RowText(24), "File To Process: abc*Break*") << session_->ScreenText();
  EXPECT_EQ(session_->RowText(25), "Hit any key to return to system");
  EXPECT_EQ(session_->RowText(23), "Redo from start");
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("k");
  ASSERT_EQ(session_->WaitForExit(), 0);
  // The last line end scrolled the whole screen: the shell's prompt goes on the bottom row.
  EXPECT_EQ(session_->RowText(23), "File To Process: abc*Break*");
  EXPECT_EQ(session_->RowText(24), "Hit any key to return to system");
  EXPECT_EQ(session_->RowText(25), "");
  EXPECT_EQ(session_->cursor_row(), 25);
}

// A failure report that starts there (the configuration cannot be written past a file-size
// limit of 0) goes the same way.
TEST_F(AnswerTerminalTest, AFailureReportOnTheWindowsLastRowReachesTheBottomRow) {
  START_OR_SKIP({}, "ulimit -f 0; exec \"$0\"");
  RefuseUntilThePromptIsOnTheWindowsLastRow();
  session_->Send("a.txt\rb.txt\r");
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session_->RowText(21), "File To Replace With: b.txt") << session_->ScreenText();
  EXPECT_EQ(session_->RowText(22), "");
  EXPECT_EQ(session_->RowText(23).rfind("Disk full in module PURGOLIX at address ", 0), 0u);
  EXPECT_EQ(session_->RowText(24), "");
  EXPECT_EQ(session_->RowText(25), "Hit any key to return to system");
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("k");
  ASSERT_EQ(session_->WaitForExit(), 0);
}

TEST_F(AnswerTerminalTest, EditingInsideAWrappedAnswerRedrawsBothRows) {
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitForText("File To Process:")) << session_->ScreenText();
  std::string name;
  for (int i = 0; i < 100; ++i) name += static_cast<char>('a' + i % 26);
  session_->Send(name + "\x1b[H\x1b[3~\x1b[3~");  // Home, Del, Del
  const std::string left = name.substr(2);
  ASSERT_TRUE(session_->WaitUntil([&] {
    return session_->RowText(5) == left.substr(63) && CursorAt(4, 18, kUnderline);
  })) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(4), "File To Process: " + left.substr(0, 63));
  session_->Send("\x1b[F\r");  // End, Enter: the next prompt below the answer
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(6), "File To Replace With:");
  session_->Send("x\r");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), left + "\r\nx\r\n");
}

// An answer that ends in the last column leaves the row full: the cursor shows on that
// column, the next character starts the next row, and Enter goes down one row only.
TEST_F(AnswerTerminalTest, AnAnswerEndingInTheLastColumnFillsTheRowExactly) {
  START_OR_SKIP();
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 18, kUnderline); }));
  const std::string row(63, 'r');  // columns 18 to 80
  session_->Send(row);
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 80, kUnderline); }))
      << session_->ScreenText();
  EXPECT_EQ(session_->RowText(4), "File To Process: " + row);
  session_->Send("s");
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(5, 2, kUnderline); }));
  EXPECT_EQ(session_->RowText(5), "s");
  session_->Send("\x7f\x7f");  // back over the row's start into the last column
  ASSERT_TRUE(session_->WaitUntil([&] {
    return session_->RowText(5).empty() && CursorAt(4, 80, kUnderline);
  })) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(4), "File To Process: " + row.substr(1));
  session_->Send("t\r");
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(5, 23, kUnderline); }))
      << session_->ScreenText();
  EXPECT_EQ(session_->RowText(5), "File To Replace With:");
  session_->Send("x\r");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(6), kDone);
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), row.substr(1) + "t\r\nx\r\n");
}

// At 255 characters a further character, a Right at the end and an insert each beep and
// leave the answer as it was; overwriting inside it still works.
TEST_F(AnswerTerminalTest, AFullAnswerRefusesToGrowWithABeep) {
  START_OR_SKIP();
  const auto beeps = [&] {
    const std::string& out = session_->output();
    return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\a'));
  };
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 18, kUnderline); }));
  session_->Send(std::string(255, 'n'));
  // 17 + 255 cells: rows 4 to 7, the cursor after the last one.
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(7, 33, kUnderline); }))
      << session_->ScreenText();
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  EXPECT_EQ(beeps(), 0u);
  const std::vector<std::string> refused = {"x", "\x1b[C", "\x1b[H\x1b[2~y"};
  for (std::size_t i = 0; i < refused.size(); ++i) {
    session_->Send(refused[i]);
    ASSERT_TRUE(session_->WaitUntil([&] { return beeps() == i + 1; })) << refused[i];
  }
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(4, 18, kBlock); }));
  EXPECT_EQ(session_->RowText(7), std::string(32, 'n'));
  session_->Send("\x1b[2~Y\r");  // insert off again: Y overwrites the first character
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  session_->Send("x\r");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(beeps(), 3u);
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "Y" + std::string(254, 'n') + "\r\nx\r\n");
}

TEST_F(AnswerTerminalTest, WithStandardOutputRedirectedTheEchoStaysOnTheScreen) {
  ScratchDir out;
  PtyOptions options;
  options.stdout_file = out.path() / "stdout";
  START_OR_SKIP(options);
  // Each answer's echo ends with a line end of its own on the screen.
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(1, 1, kUnderline); }));
  session_->Send("  Data.txt\r");
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(2, 1, kUnderline); }));
  session_->Send("x,y\r");
  ASSERT_TRUE(session_->WaitUntil([&] { return CursorAt(3, 1, kUnderline); }));
  session_->Send("\"x,y\"\r");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(session_->RowText(1), "  Data.txt");
  EXPECT_EQ(session_->RowText(2), "x,y");
  EXPECT_EQ(session_->RowText(3), "\"x,y\"");
  EXPECT_EQ(out.Read("stdout"), SetupBannerOutput() +
                                    "File To Process:   Data.txt\r\n"
                                    "File To Replace With: x,y\r\n\r\nRedo from start\r\n"
                                    "File To Replace With: \"x,y\"\r\n" +
                                    kDone + "\r\n");
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "Data.txt\r\nx,y\r\n");
}

}  // namespace
}  // namespace purgolix::testing
