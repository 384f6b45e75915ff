// The memory pool's limits as a run meets them: the scan text, the word list, the search.
#include <gtest/gtest.h>

#include <string>

#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

const std::string kBanner = RunBannerOutput();

// Lines of 49 characters, so the scan text grows by 50 bytes a line.
std::string TextOfScanLength(std::size_t scan_length) {
  std::string file;
  for (std::size_t n = 0; n < scan_length; n += 50) file += std::string(49, 'x') + "\r\n";
  return file;
}

std::string Words(std::size_t count, std::size_t length) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    std::string word = std::to_string(i);
    word.resize(length, 'q');
    list += word + "\r\n";
  }
  return list;
}

class LimitsTest : public ::testing::Test {
 protected:
  RunResult RunWith(const std::string& process_name, const std::string& text,
                    const std::string& replacement_name = "notice.txt") {
    dir_.Write("PURGOLIX.CFG", process_name + "\r\n" + replacement_name + "\r\n");
    dir_.Write("IN.TXT", text);
    RunResult result = RunPurgolix(dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    return result;
  }
  ScratchDir dir_;
};

TEST_F(LimitsTest, AScanTextOf19000BytesLoadsWhateverTheNames) {
  // Without a word list the run ends after loading, so reaching that message shows it loaded.
  const std::string long_name = ".\\" + std::string(250, 'n');
  EXPECT_EQ(RunWith("in.txt", TextOfScanLength(19000)).output,
            kBanner + "Please Create BADWORDS.CTL\r\n");
  EXPECT_EQ(RunWith(".\\.\\.\\in.txt", TextOfScanLength(19000), long_name).output,
            kBanner + "Please Create BADWORDS.CTL\r\n");
}

// Empty lines add one space each, so the scan text's length is the number of lines.
std::string EmptyLines(std::size_t count) {
  std::string file;
  for (std::size_t i = 0; i < count; ++i) file += "\r\n";
  return file;
}

// The cut lies between 19,659 and 19,868 bytes of scan text: the longest names give the
// lowest cut, the shortest the highest, and no names load 19,869 bytes.
TEST_F(LimitsTest, TheScanTextsCutStaysWithinItsRangeForShortAndLongNames) {
  struct Case {
    const char* what;
    std::string process_name;  // names the file "A"
    std::string replacement_name;
    std::size_t scan_length;
    bool loads;
  };
  std::string longest;  // 255 characters
  for (int i = 0; i < 127; ++i) longest += "./";
  longest += "a";
  const Case cases[] = {
      {"one-letter names, one byte past the highest cut", "a", "b", 19869, false},
      {"255-character names, at the lowest cut", longest, std::string(255, 'n'), 19659, true},
  };
  dir_.Write("BADWORDS.CTL", "x\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("PURGOLIX.CFG", c.process_name + "\r\n" + c.replacement_name + "\r\n");
    dir_.Write("A", EmptyLines(c.scan_length));
    const RunResult result = RunPurgolix(dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    if (c.loads) {
      EXPECT_EQ(result.output, kBanner + "No Bad Words Found!\r\n");
    } else {
      EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
    }
  }
}

TEST_F(LimitsTest, AScanTextOf20500BytesIsOutOfStringSpaceBeforeTheWordList) {
  dir_.Write("BADWORDS.CTL", "x\r\n");
  const RunResult result = RunWith("in.txt", TextOfScanLength(20500), "n");
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
  EXPECT_EQ(dir_.Read("IN.TXT"), TextOfScanLength(20500));
}

TEST_F(LimitsTest, OneHugeLineStopsAsSoonAsThePoolSaysNo) {
  dir_.Write("BADWORDS.CTL", "x\r\n");
  const RunResult result = RunWith("in.txt", std::string(8 << 20, 'y'));
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space"));
}

TEST_F(LimitsTest, AJoinPastTheLongestTextFindsNoRoomFirst) {
  // 15,000 bytes of scan text and a line of 18,000 would join to more than 32,767 bytes; the
  // room for that join is sought first, and the pool does not hold it.
  dir_.Write("BADWORDS.CTL", "x\r\n");
  const std::string text = TextOfScanLength(15000) + std::string(18000, 'z') + "\r\n";
  const RunResult result = RunWith("in.txt", text);
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
  EXPECT_EQ(dir_.Read("IN.TXT"), text);
}

TEST_F(LimitsTest, ManyEmptyWordsRunTheListOutOfMemoryWhileCounting) {
  // Empty lines take no room as texts, so the list's own block is what runs out.
  std::string empty_lines;
  for (int i = 0; i < 15000; ++i) empty_lines += "\r\n";
  dir_.Write("BADWORDS.CTL", empty_lines);
  const RunResult result = RunWith("in.txt", "small text\r\n");
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of memory")) << result.output;
  EXPECT_EQ(dir_.Read("IN.TXT"), "small text\r\n");
}

TEST_F(LimitsTest, ManyShortWordsRunOutOfStringSpaceWhileCounting) {
  // A counted line needs its room while the list's block is held: the line finds none first.
  dir_.Write("BADWORDS.CTL", Words(15000, 2));
  const RunResult result = RunWith("in.txt", "small text\r\n");
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
}

TEST_F(LimitsTest, ManyLongWordsRunOutOfStringSpaceWhileStored) {
  dir_.Write("BADWORDS.CTL", Words(3000, 30));
  const RunResult result = RunWith("in.txt", "small text\r\n");
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
}

TEST_F(LimitsTest, TheSearchsCopyOfALargeScanTextLeavesRoomForFewWords) {
  // 19,000 bytes load; the folded copy of the search then needs a second 19,000 and the list
  // of 1,500 words of 10 bytes (24,000 more) with it: no room.
  dir_.Write("BADWORDS.CTL", Words(1500, 10));
  const RunResult result = RunWith("in.txt", TextOfScanLength(19000));
  EXPECT_TRUE(EndsWithReport(result.output, kBanner, "Out of string space")) << result.output;
  dir_.Write("BADWORDS.CTL", Words(100, 10));
  EXPECT_EQ(RunWith("in.txt", TextOfScanLength(19000)).output, kBanner + "No Bad Words Found!\r\n");
}

}  // namespace
}  // namespace purgolix::testing
