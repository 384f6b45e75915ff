// The console's own policy on fake devices: where the screen begins, the closing key wait,
// which route a beep and a key take.
#include "io/console/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/console_fakes.hpp"

namespace purgolix::io {
namespace {

using platform::ScreenPosition;
using testing::ConsoleOnFakes;

struct StartCase {
  const char* name;
  std::optional<ScreenPosition> report;
  bool typed_ahead;
  ScreenPosition begun_at;  // where the display and the model begin
  int queries;
};

// The cursor is asked of the terminal unless keys wait typed ahead (they would have to be
// read to find the answer among them); no answer, or one off the screen, is the bottom row.
TEST(Console, TheScreenBeginsWhereTheTerminalSaysItsCursorStands) {
  const std::vector<StartCase> cases = {
      {"reported", ScreenPosition{3, 7}, false, {3, 7}, 1},
      {"no answer", std::nullopt, false, {10, 1}, 1},
      {"row off the screen", ScreenPosition{11, 1}, false, {10, 1}, 1},
      {"column off the screen", ScreenPosition{2, 41}, false, {10, 1}, 1},
      {"keys typed ahead", ScreenPosition{3, 7}, true, {10, 1}, 0},
  };
  for (const StartCase& c : cases) {
    testing::RecordingDisplay display;
    testing::ScriptedKeys keys(display, c.report);
    testing::CapturedOutput output;
    testing::VirtualClock clock;
    platform::ConsoleDevices devices;
    devices.size = {40, 10};
    devices.typed_ahead = c.typed_ahead;
    devices.display = &display;
    devices.keyboard = &keys;
    devices.standard_output = &output;
    devices.clock = &clock;
    const Console console(devices);
    ASSERT_TRUE(display.begun_at) << c.name;
    EXPECT_EQ(display.begun_at->row, c.begun_at.row) << c.name;
    EXPECT_EQ(display.begun_at->column, c.begun_at.column) << c.name;
    EXPECT_EQ(display.cursor_queries, c.queries) << c.name;
    // The model stands in the window: a cursor on the bottom row moves up to its last row.
    EXPECT_EQ(console.screen().cursor_row(), std::min(c.begun_at.row, 9)) << c.name;
  }
}

TEST(Console, TheClosingKeyWaitDropsTheTypeAheadAndTakesOneFreshKey) {
  ConsoleOnFakes fakes(40, 10);
  fakes.keys.Type("typed before");
  fakes.console.ClosingKeyWait();
  EXPECT_EQ(fakes.Row(2), "Hit any key to return to system         ");
  EXPECT_EQ(fakes.keys.flushes, 1);
  EXPECT_EQ(fakes.keys.shapes_at_reads.size(), 1u);  // one key read, after the flush
  EXPECT_EQ(fakes.clock.NowNanoseconds(), 100'000'000);
  EXPECT_EQ(fakes.CursorRow(), 3);
}

TEST(Console, TheClosingKeyWaitIsSkippedWhenEitherSideIsRedirected) {
  for (const auto& [input_redirected, output_redirected] :
       std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, true}}) {
    ConsoleOnFakes fakes(40, 10, input_redirected, output_redirected);
    fakes.console.ClosingKeyWait();
    EXPECT_EQ(fakes.Row(1), std::string(40, ' '));
    EXPECT_EQ(fakes.standard_output(), "");
    EXPECT_EQ(fakes.keys.flushes + fakes.terminal_keys.flushes, 0);
    EXPECT_EQ(fakes.clock.NowNanoseconds(), 0);
  }
}

TEST(Console, ABeepRingsOnTheScreenOrGoesOutAsABellByte) {
  ConsoleOnFakes screen(40, 10);
  screen.console.Beep();
  EXPECT_EQ(screen.display.bells, 1);
  EXPECT_EQ(screen.standard_output(), "");

  ConsoleOnFakes redirected(40, 10, false, true);
  redirected.console.Beep();
  EXPECT_EQ(redirected.display.bells, 0);
  EXPECT_EQ(redirected.standard_output(), "\a");
}

// Each byte goes out in a write of its own, so whatever has been printed is in the output
// at once: texts, line ends, single characters, a beep and the failure report alike.
TEST(Console, ARedirectedOutputTakesOneByteAWrite) {
  ConsoleOnFakes fakes(40, 10, false, true);
  fakes.console.Print("Replacing File, Please Wait...");
  fakes.console.PrintLine("Done!");
  fakes.console.OutputChar('x');
  fakes.console.OutputLineEnd();
  fakes.console.Beep();
  fakes.console.WriteStandardOutput("\r\nDisk full");
  const std::string expected = "Replacing File, Please Wait...Done!\r\nx\r\n\a\r\nDisk full";
  EXPECT_EQ(fakes.standard_output(), expected);
  EXPECT_EQ(fakes.output.writes, static_cast<int>(expected.size()));
}

TEST(Console, ARedirectedInputGivesItsBytesAsKeysAndZeroAs254) {
  ConsoleOnFakes fakes(40, 10, true, false);
  fakes.keys.Type(std::string("a\0\x03", 3));
  EXPECT_EQ(fakes.console.ReadKey(), platform::Key::Byte('a'));
  EXPECT_EQ(fakes.console.ReadKey(), platform::Key::Byte(254));
  EXPECT_EQ(fakes.console.ReadKey(), platform::Key::Byte(3));
  EXPECT_EQ(fakes.console.ReadKey(), std::nullopt);          // the input has ended
  EXPECT_TRUE(fakes.terminal_keys.shapes_at_reads.empty());  // the keyboard was not read
}

}  // namespace
}  // namespace purgolix::io
