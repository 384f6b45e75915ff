#include "io/console/screen_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

using platform::Cell;

// Records what the model reports, one line per report.
class RecordingSink final : public platform::ScreenSink {
 public:
  void CellsWritten(int row, int column, std::span<const Cell> cells) override {
    std::string text;
    for (const Cell& cell : cells) text += static_cast<char>(cell.byte);
    events.push_back("cells " + std::to_string(row) + "," + std::to_string(column) + " " + text);
  }
  void WindowScrolled(std::uint8_t attribute) override {
    events.push_back("scroll " + std::to_string(attribute));
  }
  void ScreenScrolled(std::uint8_t attribute) override {
    events.push_back("screen scroll " + std::to_string(attribute));
  }
  void RowsBlanked(int first, int last, std::uint8_t attribute) override {
    events.push_back("blank " + std::to_string(first) + "-" + std::to_string(last) + " " +
                     std::to_string(attribute));
  }
  void CursorMoved(int row, int column) override {
    events.push_back("cursor " + std::to_string(row) + "," + std::to_string(column));
  }
  std::vector<std::string> events;
};

std::string RowText(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 1; column <= model.columns(); ++column) {
    text += static_cast<char>(model.At(row, column).byte);
  }
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

struct Position {
  int row;
  int column;
};

class ScreenModelTest : public ::testing::Test {
 protected:
  ScreenModel StartAt(int row, int column) { return ScreenModel(80, 25, row, column, &sink); }
  static Position CursorOf(const ScreenModel& model) {
    return {model.cursor_row(), model.cursor_column()};
  }
  RecordingSink sink;
};

#define EXPECT_CURSOR(model, r, c)           \
  do {                                       \
    EXPECT_EQ((model).cursor_row(), (r));    \
    EXPECT_EQ((model).cursor_column(), (c)); \
  } while (false)

TEST(FitRule, StartsOnAFreshRowOnlyWhenTheTextDoesNotFitTheRestOfTheRow) {
  struct Case {
    std::size_t length;
    int column;
    int columns;
    bool fresh_row;
  };
  const Case cases[] = {
      {60, 30, 80, true},                         // the rest of the row holds 51
      {51, 30, 80, false},                        // exactly fits
      {52, 30, 80, true},  {200, 1, 80, false},   // a row of its own already: wraps instead
      {0, 70, 80, false},                         // an empty text always fits
      {1, 81, 80, true},                          // line-full: nothing fits
      {0, 81, 80, false},  {255, 2, 300, false},  // fits a very wide row
      {256, 2, 300, true},                        // 256 or more never counts as fitting
      {40, 2, 40, true},                          // a 40-column mode
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsOnFreshRow(c.length, c.column, c.columns), c.fresh_row)
        << c.length << " bytes at column " << c.column << " of " << c.columns;
  }
}

TEST_F(ScreenModelTest, TextWithoutLineEndAndTheNextTextShareARow) {
  ScreenModel model = StartAt(1, 1);
  model.Print("Replacing File, Please Wait...");
  model.Print("Done!");
  model.LineEnd();
  EXPECT_EQ(RowText(model, 1), "Replacing File, Please Wait...Done!");
  EXPECT_CURSOR(model, 2, 1);
}

TEST_F(ScreenModelTest, AFullRowAndALineEndAdvanceExactlyOneRow) {
  ScreenModel model = StartAt(1, 1);
  model.Print(std::string(80, 'x'));
  EXPECT_CURSOR(model, 1, 81);  // line-full: the cursor has not left the row
  model.LineEnd();
  EXPECT_CURSOR(model, 2, 1);
  model.Print("next");
  EXPECT_EQ(RowText(model, 1), std::string(80, 'x'));
  EXPECT_EQ(RowText(model, 2), "next");
}

TEST_F(ScreenModelTest, AGlyphInTheLineFullStateWrapsToTheNextRow) {
  ScreenModel model = StartAt(1, 1);
  model.Print(std::string(81, 'x'));
  EXPECT_CURSOR(model, 2, 2);
  EXPECT_EQ(RowText(model, 2), "x");
  // Reported as two runs, one for each row, each in one piece.
  EXPECT_EQ(sink.events[0], "cells 1,1 " + std::string(80, 'x'));
  EXPECT_EQ(sink.events[1], "cells 2,1 x");
}

TEST_F(ScreenModelTest, ALineEndOnTheWindowsLastRowScrollsTheWindowAndNotTheBottomRow) {
  ScreenModel model = StartAt(1, 1);
  model.MoveCursor(25, 1);
  model.Print("bottom row");
  model.MoveCursor(1, 1);
  model.Print("first");
  model.MoveCursor(24, 1);
  model.Print("last of the window");
  model.LineEnd();
  EXPECT_EQ(RowText(model, 1), "");  // "first" scrolled away
  EXPECT_EQ(RowText(model, 23), "last of the window");
  EXPECT_EQ(RowText(model, 24), "");
  EXPECT_EQ(RowText(model, 25), "bottom row");
  EXPECT_CURSOR(model, 24, 1);
}

TEST_F(ScreenModelTest, ALineEndOnTheBottomRowScrollsTheWindowAndLandsOnItsLastRow) {
  ScreenModel model = StartAt(1, 1);
  model.MoveCursor(25, 1);
  model.Print("bottom");
  model.LineEnd();
  EXPECT_CURSOR(model, 24, 1);
  EXPECT_EQ(RowText(model, 25), "bottom");
}

TEST_F(ScreenModelTest, BlankedCellsTakeTheColoursSetLast) {
  ScreenModel model = StartAt(1, 1);
  model.SetColours(14, 1);  // yellow on blue
  model.ClearScreen();
  for (int row : {1, 24, 25}) {
    EXPECT_EQ(model.At(row, 80), (Cell{' ', 0x1E})) << "row " << row;
  }
  model.SetColours(12, 0);
  model.MoveCursor(24, 1);
  model.LineEnd();
  EXPECT_EQ(model.At(24, 1), (Cell{' ', 0x0C}));  // the new row of the window: black
  EXPECT_EQ(model.At(23, 1), (Cell{' ', 0x1E}));  // moved up as it was
  EXPECT_EQ(model.At(25, 1), (Cell{' ', 0x1E}));  // the bottom row untouched
  EXPECT_CURSOR(model, 24, 1);
}

TEST_F(ScreenModelTest, ClearScreenBlanksTheWindowThenTheBottomRowAndHomesTheCursor) {
  ScreenModel model = StartAt(10, 10);
  model.ClearScreen();
  EXPECT_CURSOR(model, 1, 1);
  const std::vector<std::string> expected{"blank 1-24 7", "blank 25-25 7", "cursor 1,1"};
  EXPECT_EQ(sink.events, expected);
}

TEST_F(ScreenModelTest, CharactersKeepTheAttributeTheyWereWrittenIn) {
  ScreenModel model = StartAt(1, 1);
  model.SetColours(12, 0);
  model.Print("\xFE ");
  model.SetColours(7, 0);
  model.Print("Purgolix");
  EXPECT_EQ(model.At(1, 1), (Cell{0xFE, 0x0C}));
  EXPECT_EQ(model.At(1, 2), (Cell{' ', 0x0C}));
  EXPECT_EQ(model.At(1, 3), (Cell{'P', 0x07}));
  EXPECT_EQ(model.At(1, 11), (Cell{' ', 0x07}));  // never written: as it started
}

TEST_F(ScreenModelTest, ACursorStartingOnTheBottomRowMovesUpAndTheFirstOutputScrollsFirst) {
  ScreenModel model = StartAt(25, 5);
  EXPECT_CURSOR(model, 24, 5);
  EXPECT_TRUE(sink.events.empty());  // nothing happens to the screen before it is touched
  model.Print("x");
  model.Print("y");
  const std::vector<std::string> expected{"scroll 7", "cells 24,5 x", "cursor 24,6", "cells 24,6 y",
                                          "cursor 24,7"};
  EXPECT_EQ(sink.events, expected);
}

TEST_F(ScreenModelTest, SettingColoursDoesNotCountAsTouchingTheScreen) {
  ScreenModel model = StartAt(25, 1);
  model.SetColours(12, 0);
  EXPECT_TRUE(sink.events.empty());
}

// A report that comes before the console has touched the screen is an ordinary program's
// output: it starts where the cursor was moved to and does not scroll the window first.
TEST_F(ScreenModelTest, PlainOutputBeforeAnyConsoleOperationDoesNotScrollTheWindow) {
  ScreenModel model = StartAt(25, 1);
  model.WritePlain("\r\nDevice unavailable");
  EXPECT_EQ(RowText(model, 25), "Device unavailable");
  EXPECT_CURSOR(model, 25, 19);
  EXPECT_EQ(sink.events.front(), "cells 25,1 Device unavailable");
}

TEST_F(ScreenModelTest, CursorBackGoesLeftAndFromColumnOneToTheEndOfTheRowAbove) {
  struct Case {
    Position from;
    Position to;
  };
  const Case cases[] = {{{3, 5}, {3, 4}}, {{3, 1}, {2, 80}}, {{3, 81}, {3, 80}}, {{1, 1}, {1, 1}}};
  for (const Case& c : cases) {
    ScreenModel model = StartAt(1, 1);
    model.MoveCursor(c.from.row, c.from.column);
    model.CursorBack();
    EXPECT_EQ(model.cursor_row(), c.to.row) << c.from.row << "," << c.from.column;
    EXPECT_EQ(model.cursor_column(), c.to.column) << c.from.row << "," << c.from.column;
  }
}

TEST_F(ScreenModelTest, PlainOutputKeepsTheCellsAttributesAndTreatsCrAndLfApart) {
  ScreenModel model = StartAt(1, 1);
  model.SetColours(14, 1);
  model.ClearScreen();
  model.SetColours(7, 0);
  model.Print("Replacing");
  model.WritePlain("\r\nDisk full\r\n");
  EXPECT_EQ(RowText(model, 2), "Disk full");
  EXPECT_EQ(model.At(2, 1), (Cell{'D', 0x1E}));  // no colour of its own
  EXPECT_EQ(model.At(1, 1), (Cell{'R', 0x07}));
  EXPECT_CURSOR(model, 3, 1);
  model.WritePlain("ab\ncd");  // LF alone goes down and stays in its column
  EXPECT_EQ(RowText(model, 4), "  cd");
}

TEST_F(ScreenModelTest, PlainOutputAfterAFullRowReturnsToThatRowFirst) {
  ScreenModel model = StartAt(1, 1);
  model.Print(std::string(80, 'x'));
  model.WritePlain("\r\nreport");
  EXPECT_EQ(RowText(model, 2), "report");
}

// Plain output is not held in the text window: from the window's last row a line end goes
// on to the bottom row, and from there the whole screen scrolls, the bottom row included.
TEST_F(ScreenModelTest, PlainOutputReachesTheBottomRowAndScrollsTheWholeScreenFromThere) {
  ScreenModel model = StartAt(1, 1);
  for (int row = 1; row <= 23; ++row) model.Print("row " + std::to_string(row) + "\r");
  model.Print("row 24");
  model.MoveCursor(24, 30);
  model.SetColours(14, 1);  // the current colours do not go into plain output's blank row
  model.WritePlain("*Break*\r\nHit any key");
  EXPECT_EQ(RowText(model, 24), "row 24" + std::string(23, ' ') + "*Break*");
  EXPECT_EQ(RowText(model, 25), "Hit any key");
  EXPECT_CURSOR(model, 25, 12);
  sink.events.clear();
  model.WritePlain("\r\n");
  EXPECT_EQ(RowText(model, 1), "row 2");  // rows 1 to 25 moved up
  EXPECT_EQ(RowText(model, 24), "Hit any key");
  EXPECT_EQ(RowText(model, 25), "");
  EXPECT_EQ(model.At(25, 1), (Cell{' ', 0x07}));
  EXPECT_CURSOR(model, 25, 1);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"screen scroll 7", "cursor 25,1"}));
}

TEST(ColourAttribute, ForegroundBackgroundAndBlink) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  const Case cases[] = {{12, 0, 0x0C}, {7, 0, 0x07},   {15, 7, 0x7F},
                        {15, 8, 0x0F},  // background 8-15 as 0-7
                        {20, 1, 0x94}, {31, 15, 0xFF}, {16, 0, 0x80}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColourAttribute(c.foreground, c.background), c.attribute)
        << c.foreground << "," << c.background;
  }
}

TEST(ScreenModelColours, OutOfRangeIsIllegalFunctionCallAndChangesNothing) {
  ScreenModel model(80, 25, 1, 1, nullptr);
  model.SetColours(12, 0);
  const std::int64_t bad[][2] = {{32, 0}, {-1, 0}, {0, 16}, {0, -1}, {1LL << 40, 0}};
  for (const auto& colours : bad) {
    try {
      model.SetColours(colours[0], colours[1]);
      ADD_FAILURE() << colours[0] << "," << colours[1] << " accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), failure::kIllegalFunctionCall);
    }
    EXPECT_EQ(model.attribute(), 0x0C);
  }
}

TEST(ScreenModelWithoutScreen, WorksWithNoSink) {
  ScreenModel model(80, 25, 25, 1, nullptr);
  model.Print("abc\r\n");
  model.ClearScreen();
  EXPECT_EQ(model.cursor_row(), 1);
}

}  // namespace
}  // namespace purgolix::io
