// The screening steps on the real console with fake devices: what the user sees on the
// screen and on a redirected standard output, without a terminal or a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/runtime.hpp"
#include "platform/files/file_system.hpp"
#include "platform/process/tick_clock.hpp"
#include "screening/banner.hpp"
#include "screening/run_driver.hpp"
#include "support/console_fakes.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::screening {
namespace {

constexpr std::uint8_t kMarkerAttribute = 0x0C;  // light red on black
constexpr std::uint8_t kTextAttribute = 0x07;    // light grey on black

// 24 columns: the title fills row 1 exactly; the notice does not fit after its marker and
// starts on a fresh row, as the fit rule has it.
TEST(ScreeningOnTheConsole, TheBannerOnANarrowScreenFollowsTheFitRule) {
  testing::ConsoleOnFakes fakes(24, 8);
  fakes.console.PrintLine("left from before");
  ShowBanner(fakes.console, "Purgolix! Version 1.10");
  EXPECT_EQ(fakes.Row(1), "\xFE Purgolix! Version 1.10");
  EXPECT_EQ(fakes.Row(2), "\xFE" + std::string(23, ' '));
  EXPECT_EQ(fakes.Row(3), "Copyright (C) 1996 Purgo");
  EXPECT_EQ(fakes.Row(4), "lix Software            ");
  EXPECT_EQ(fakes.CursorRow(), 6);
  EXPECT_EQ(fakes.console.screen().At(1, 1).attribute, kMarkerAttribute);
  EXPECT_EQ(fakes.console.screen().At(1, 3).attribute, kTextAttribute);
  EXPECT_EQ(fakes.console.screen().At(3, 1).attribute, kTextAttribute);
  EXPECT_EQ(fakes.standard_output(), "");
}

TEST(ScreeningOnTheConsole, TheBannerOnARedirectedOutputKeepsTheFitRuleAndNoColours) {
  testing::ConsoleOnFakes fakes(24, 8, false, true);
  ShowBanner(fakes.console, "Purgolix! Version 1.10");
  EXPECT_EQ(fakes.standard_output(),
            "\xFE Purgolix! Version 1.10\r\n"
            "\xFE \r\nCopyright (C) 1996 Purgolix Software\r\n"
            "\r\n");
  EXPECT_EQ(fakes.Row(1), std::string(24, ' '));  // the screen is cleared and left alone
}

struct RoadCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  bool banner;
  std::string message;
  bool paused;
  std::string letter_after;  // LETTER.TXT at the end, where there is one
};

const std::string kBanner =
    "\xFE Purgolix! Version 1.10\r\n\xFE Copyright (C) 1996 Purgolix Software\r\n\r\n";
const std::pair<std::string, std::string> kConfig{"PURGOLIX.CFG", "LETTER.TXT\r\nNICE.TXT\r\n"};

// The first run's dialogue: the answers from a redirected standard input, the prompts and
// the answers on the output, the configuration written.
TEST(ScreeningOnTheConsole, TheFirstRunAsksTheTwoNamesAndWritesTheConfiguration) {
  testing::InScratchDir scratch;
  io::MemoryPool pool;
  io::ChannelTable channels(pool, platform::HostFileSystem());
  testing::ConsoleOnFakes fakes(80, 25, true, true);
  fakes.keys.Type("letter.txt\rnice.txt\r");
  io::Runtime runtime{pool, channels, fakes.console};
  RunDriver(runtime);
  EXPECT_EQ(fakes.standard_output(),
            "\xFE Purgolix! Version 1.10 -=Internal Config=-\r\n"
            "\xFE Copyright (C) 1996 Purgolix Software\r\n\r\n"
            "File To Process: letter.txt\r\nFile To Replace With: nice.txt\r\n"
            "Purgolix! Has been configured. Thankyou For Trying Purgolix!\r\n");
  EXPECT_EQ(scratch.dir().Read("PURGOLIX.CFG"), "letter.txt\r\nnice.txt\r\n");
}

// Both sides redirected, as from a script: the roads of a run end to end inside the test
// process, the pause of a missing file counted on the virtual clock.
TEST(ScreeningOnTheConsole, EachRoadOfTheRunShowsItsMessage) {
  const std::vector<RoadCase> cases = {
      {"clean",
       {kConfig, {"LETTER.TXT", "dear sir\r\n"}, {"BADWORDS.CTL", "darn\r\n"}},
       true,
       "No Bad Words Found!\r\n",
       false,
       "dear sir\r\n"},
      {"replaced",
       {kConfig,
        {"LETTER.TXT", "DARN it\r\n"},
        {"BADWORDS.CTL", "darn\r\n"},
        {"NICE.TXT", "nice\r\n"}},
       true,
       "Replacing File, Please Wait...Done!\r\n",
       false,
       "nice\r\n"},
      {"file missing", {kConfig}, true, "File Not Found! Try Again...\r\n", true, ""},
      {"word list missing",
       {kConfig, {"LETTER.TXT", "x\r\n"}},
       true,
       "Please Create BADWORDS.CTL\r\n",
       true,
       "x\r\n"},
      {"corrupt configuration",
       {{"PURGOLIX.CFG", "LETTER.TXT\r\n"}},
       false,
       "Config File PURGOLIX.CFG is Corrupt or Invalid!\r\n",
       false,
       ""},
  };
  for (const RoadCase& c : cases) {
    testing::InScratchDir scratch;
    for (const auto& [name, bytes] : c.files) scratch.dir().Write(name, bytes);
    io::MemoryPool pool;
    io::ChannelTable channels(pool, platform::HostFileSystem());
    testing::ConsoleOnFakes fakes(80, 25, true, true);
    io::Runtime runtime{pool, channels, fakes.console};
    RunDriver(runtime);
    EXPECT_EQ(fakes.standard_output(), (c.banner ? kBanner : "") + c.message) << c.name;
    // A pause of one second: 18 ticks of the timer, slept on the virtual clock.
    EXPECT_EQ(fakes.clock.NowNanoseconds(), c.paused ? platform::TickDeadline(0, 18) : 0) << c.name;
    if (!c.letter_after.empty()) {
      EXPECT_EQ(scratch.dir().Read("LETTER.TXT"), c.letter_after) << c.name;
    }
  }
}

}  // namespace
}  // namespace purgolix::screening
