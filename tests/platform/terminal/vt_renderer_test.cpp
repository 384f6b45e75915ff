#include "platform/terminal/vt_renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace purgolix::platform {
namespace {

std::vector<Cell> Cells(std::string_view text, std::uint8_t attribute) {
  std::vector<Cell> cells;
  for (char c : text) cells.push_back({static_cast<std::uint8_t>(c), attribute});
  return cells;
}

class VtRendererTest : public ::testing::Test {
 protected:
  VtRenderer renderer{80, 25, true, 1, 1};
};

TEST_F(VtRendererTest, BeginHidesTheCursorConfinesScrollingAndPutsTheCursorBack) {
  VtRenderer at_row_7{80, 25, true, 7, 3};
  at_row_7.Begin();
  EXPECT_EQ(at_row_7.TakeOutput(), "\x1b[?25l\x1b[1;24r\x1b[7;3H");
  EXPECT_EQ(at_row_7.TakeOutput(), "");  // nothing more to say
}

TEST_F(VtRendererTest, ColoursAreSentOnlyWhenTheAttributeChanges) {
  const auto red = Cells("\xFE ", 0x0C);
  const auto grey = Cells("Purgolix", 0x07);
  renderer.CellsWritten(1, 1, red);
  renderer.CellsWritten(1, 3, grey);
  renderer.CellsWritten(2, 1, grey);
  renderer.CursorMoved(2, 9);
  EXPECT_EQ(renderer.TakeOutput(),
            "\x1b[0;91;40m\xE2\x96\xA0 "  // 0xFE as U+25A0; the cursor is at 1,1 already
            "\x1b[0;37;40mPurgolix"       // continues where the terminal's cursor stands
            "\x1b[2;1HPurgolix");         // same colours: no SGR
}

// PC colours by name: 1 blue, 4 red, 6 brown (ANSI yellow), 8-15 the bright ones.
TEST(VtRendererColours, PcColoursMapToSgr) {
  struct Case {
    std::uint8_t attribute;
    std::string sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x0C, "\x1b[0;91;40m"},   {0x14, "\x1b[0;31;44m"},
      {0x36, "\x1b[0;33;46m"}, {0x0B, "\x1b[0;96;40m"},   {0x70, "\x1b[0;30;47m"},
      {0x1F, "\x1b[0;97;44m"}, {0x9E, "\x1b[0;93;44;5m"}, {0xF8, "\x1b[0;90;47;5m"}};
  for (const Case& c : cases) {
    VtRenderer renderer{80, 25, true, 1, 1};
    const Cell cell{'x', c.attribute};
    renderer.CellsWritten(1, 1, std::span<const Cell>(&cell, 1));
    EXPECT_EQ(renderer.TakeOutput(), c.sgr + "x\x1b[1;1H") << int{c.attribute};
  }
}

TEST(VtRendererGlyphs, Utf8OrRawBytesWithControlsNeverSentRaw) {
  const auto cells = Cells(std::string("\x01\x1b\xFE\x7F"
                                       "A\xB3",
                                       6) +
                               '\0',
                           0x07);
  VtRenderer utf8{80, 25, true, 1, 1};
  utf8.CellsWritten(1, 1, cells);
  EXPECT_EQ(utf8.TakeOutput(),
            "\x1b[0;37;40m\xE2\x98\xBA\xE2\x86\x90\xE2\x96\xA0\xE2\x8C\x82"
            "A\xE2\x94\x82 "
            "\x1b[1;1H");
  VtRenderer raw{80, 25, false, 1, 1};
  raw.CellsWritten(1, 1, cells);
  EXPECT_EQ(raw.TakeOutput(), "\x1b[0;37;40m??\xFE?A\xB3 \x1b[1;1H");
}

TEST_F(VtRendererTest, ScrollingTheWindowIndexesAtItsLastRowAndBlanksIt) {
  renderer.WindowScrolled(0x1E);
  renderer.CursorMoved(24, 1);
  EXPECT_EQ(renderer.TakeOutput(),
            "\x1b[0;93;44m\x1b[24;1H\x1b"
            "D\x1b[80X");
}

// On a screen of two rows the window is row 1 alone, with no region to index in: an index
// there would move the cursor down and blank the bottom row instead.
TEST(VtRendererTwoRows, ScrollingTheWindowBlanksItsOneRow) {
  VtRenderer two_rows{40, 2, true, 1, 5};
  two_rows.WindowScrolled(0x07);
  two_rows.CursorMoved(1, 1);
  EXPECT_EQ(two_rows.TakeOutput(), "\x1b[0;37;40m\x1b[1;1H\x1b[40X");
}

// The bottom row lies outside the scroll region: the region is widened for the one index, to
// the screen's rows alone, since the terminal may have more.
TEST_F(VtRendererTest, ScrollingTheWholeScreenIndexesAtTheBottomRowOutsideTheWindow) {
  renderer.ScreenScrolled(0x07);
  renderer.CursorMoved(25, 1);
  EXPECT_EQ(renderer.TakeOutput(),
            "\x1b[0;37;40m\x1b[1;25r\x1b[25;1H\x1b"
            "D\x1b[80X\x1b[1;24r\x1b[25;1H");
}

// After a stop the shell has had the terminal: every mode the run set is sent again.
TEST_F(VtRendererTest, TheResumeSequenceSetsColoursRegionPlaceAndCursorAgain) {
  renderer.CellsWritten(4, 1, Cells("ab", 0x0C));
  renderer.CursorMoved(4, 18);
  EXPECT_EQ(renderer.ResumeSequence(), "\x1b[0;91;40m\x1b[?25l\x1b[1;24r\x1b[4;18H");
  renderer.ShowCursor(CursorShape::kBlock);
  EXPECT_EQ(renderer.ResumeSequence(),
            "\x1b[0;91;40m\x1b[?25l\x1b[1;24r\x1b[4;18H\x1b[1 q\x1b[?25h");
}

// Only the screen's columns are erased: a terminal wider than the screen keeps the rest.
TEST_F(VtRendererTest, BlankedRowsAreErasedInTheirColours) {
  renderer.RowsBlanked(1, 2, 0x07);
  renderer.RowsBlanked(25, 25, 0x07);
  renderer.CursorMoved(1, 1);
  EXPECT_EQ(renderer.TakeOutput(),
            "\x1b[0;37;40m\x1b[80X\x1b[2;1H\x1b[80X\x1b[25;1H\x1b[80X\x1b[1;1H");
}

TEST_F(VtRendererTest, TheLineFullCursorShowsInTheLastColumn) {
  renderer.CursorMoved(3, 81);
  EXPECT_EQ(renderer.TakeOutput(), "\x1b[3;80H");
}

TEST_F(VtRendererTest, AfterTheLastColumnTheTerminalsCursorCountsAsUnknown) {
  const auto cells = Cells("ab", 0x07);
  renderer.CellsWritten(1, 79, cells);
  renderer.CursorMoved(1, 81);
  // The terminal's wrap is pending after column 80: the cursor is placed anew.
  EXPECT_EQ(renderer.TakeOutput(), "\x1b[1;79H\x1b[0;37;40mab\x1b[1;80H");
}

TEST_F(VtRendererTest, CursorShapesAndVisibility) {
  renderer.ShowCursor(CursorShape::kUnderline);
  renderer.ShowCursor(CursorShape::kBlock);
  renderer.HideCursor();
  EXPECT_EQ(renderer.TakeOutput(), "\x1b[3 q\x1b[?25h\x1b[1 q\x1b[?25h\x1b[?25l");
}

// The cursor's shape is reset only once the run has set one, and stays set when the cursor
// is hidden again; a terminal whose shape the run never set keeps the user's own.
TEST(VtRendererRestore, ResetsColoursRegionAndVisibilityKeepingThePlaceAndAnUntouchedShape) {
  const std::string without_shape =
      "\x1b[0m\x1b"
      "7\x1b[r\x1b"
      "8\x1b[?25h";
  const std::string with_shape =
      "\x1b[0m\x1b"
      "7\x1b[r\x1b"
      "8\x1b[0 q\x1b[?25h";
  VtRenderer renderer{80, 25, true, 1, 1};
  renderer.Begin();
  renderer.CellsWritten(1, 1, Cells("ab", 0x0C));
  renderer.HideCursor();
  EXPECT_EQ(renderer.RestoreSequence(), without_shape);
  EXPECT_EQ(VtRenderer::RestoreSequenceWithoutShape(), without_shape);
  for (const CursorShape shape : {CursorShape::kUnderline, CursorShape::kBlock}) {
    VtRenderer shown{80, 25, true, 1, 1};
    shown.ShowCursor(shape);
    EXPECT_EQ(shown.RestoreSequence(), with_shape);
    shown.HideCursor();
    EXPECT_EQ(shown.RestoreSequence(), with_shape) << "hidden, the shape stays";
  }
}

}  // namespace
}  // namespace purgolix::platform
