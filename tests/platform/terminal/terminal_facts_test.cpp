#include "platform/terminal/terminal_facts.hpp"

#include <gtest/gtest.h>

namespace purgolix::platform {
namespace {

// The screen's counts are bytes: a bigger terminal gives its top-left 255 x 255, and a
// terminal without a usable size the PC's 80 x 25.
TEST(ScreenOfTerminal, IsTheTerminalUpTo255ColumnsAnd255Rows) {
  struct Case {
    int columns;
    int rows;
    ScreenSize screen;
  };
  const Case cases[] = {
      {80, 25, {80, 25}},         {255, 255, {255, 255}}, {256, 24, {255, 24}},
      {132, 300, {132, 255}},     {300, 300, {255, 255}}, {46341, 46341, {255, 255}},
      {65535, 65535, {255, 255}}, {1, 2, {1, 2}},         {0, 25, {80, 25}},
      {80, 1, {80, 25}},
  };
  for (const Case& c : cases) {
    const ScreenSize screen = ScreenOfTerminal(c.columns, c.rows);
    EXPECT_EQ(screen.columns, c.screen.columns) << c.columns << "x" << c.rows;
    EXPECT_EQ(screen.rows, c.screen.rows) << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace purgolix::platform
