// A terminal bigger than a screen can be (300 x 300, where a screen has at most 255 columns
// and 255 rows): the run uses its top-left 255 x 255 as the screen, and what lies beyond
// stays untouched, also where the whole screen scrolls.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_test.hpp"

namespace purgolix::testing {
namespace {

constexpr int kSize = 300;
constexpr int kScreen = 255;
const std::string kPrompt = "File To Process:";

class LargeTerminalTest : public PtyTest {
 protected:
  bool Start() {
    PtyOptions options;
    options.rows = kSize;
    options.columns = kSize;
    return PtyTest::Start(options);
  }
  // Nothing shows right of the screen's last column or below its bottom row.
  ::testing::AssertionResult NothingBeyondTheScreen() const {
    for (int row = 1; row <= kSize; ++row) {
      const std::string text = session_->RowText(row);
      if (row > kScreen ? !text.empty() : text.size() > kScreen) {
        return ::testing::AssertionFailure() << "row " << row << ": " << text;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

// An answer wraps at the screen's last column. Refused answers then bring the prompt down to
// the text window's last row (254), where a break puts the key wait on the bottom row (255);
// the line end after it scrolls the whole screen, rows 1 to 255.
TEST_F(LargeTerminalTest, TheScreenIsTheTop255ColumnsAnd255RowsAndScrollsAsAWhole) {
  if (!Start()) GTEST_SKIP() << skip_reason_;
  ASSERT_TRUE(session_->WaitForText(kPrompt));
  const std::string answer = "x," + std::string(250, 'a');
  session_->Send(answer + "\r");
  ASSERT_TRUE(session_->WaitForText("Redo from start"));
  EXPECT_EQ(session_->RowText(4), kPrompt + " " + answer.substr(0, kScreen - 17));
  EXPECT_EQ(session_->RowText(5), answer.substr(kScreen - 17));
  for (int i = 0; i < 90; ++i) session_->Send("x,y\r");
  ASSERT_TRUE(session_->WaitUntil([&] {
    return session_->RowText(kScreen - 1) == kPrompt && session_->cursor_column() == 18;
  })) << session_->ScreenText();
  session_->Send("abc\x03");
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session_->RowText(kScreen - 1), kPrompt + " abc*Break*");
  EXPECT_EQ(session_->RowText(kScreen), "Hit any key to return to system");
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("k");
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(session_->RowText(kScreen - 3), "Redo from start");
  EXPECT_EQ(session_->RowText(kScreen - 2), kPrompt + " abc*Break*");
  EXPECT_EQ(session_->RowText(kScreen - 1), "Hit any key to return to system");
  EXPECT_EQ(session_->RowText(kScreen), "");
  EXPECT_EQ(session_->cursor_row(), kScreen);
  EXPECT_EQ(session_->cursor_column(), 1);
  EXPECT_TRUE(NothingBeyondTheScreen());
}

// Clearing the screen blanks its 255 columns alone: what earlier output left right of them
// stays, in each row of the screen.
TEST_F(LargeTerminalTest, ClearingTheScreenLeavesTheColumnsBeyondItAlone) {
  if (!Start()) GTEST_SKIP() << skip_reason_;
  std::string earlier;
  for (int row = 1; row <= 3; ++row) earlier += std::string(kSize, 'o') + "\r\n";
  session_->Preload(earlier);
  ASSERT_TRUE(session_->WaitForText(kPrompt));
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(session_->Cell(row, kScreen).glyph, " ");
    std::string beyond;
    for (int column = kScreen + 1; column <= kSize; ++column) {
      beyond += session_->Cell(row, column).glyph;
    }
    EXPECT_EQ(beyond, std::string(kSize - kScreen, 'o'));
  }
  session_->Send("\x03");
  ASSERT_TRUE(session_->WaitForText("Hit any key to return to system"));
}

}  // namespace
}  // namespace purgolix::testing
