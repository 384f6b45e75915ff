// Every road of a run, with standard input and output redirected: the exact bytes written
// and the files left behind.
#include <gtest/gtest.h>

#include <string>

#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

// Sends the program down each of its roads in a fresh folder and compares what it prints and
// leaves on disk. The tests show the order in which a run works: the configuration is judged
// before the banner is printed, then the file to process is looked for, then the word list, and
// the replacement's name matters only after a hit. RoadsTest lays the files by hand for each road,
// while SearchRoadTest takes the text and the words from a table and checks just whether they
// match.
const std::string kBanner = RunBannerOutput();

class RoadsTest : public ::testing::Test {
 protected:
  // An empty name still gets its line end, so the configuration has its two lines and counts as
  // complete; the run then fails on the name instead of calling the file corrupt.
  void Configure(const std::string& process, const std::string& replacement) {
    dir_.Write("PURGOLIX.CFG", process + "\r\n" + replacement + "\r\n");
  }
  RunResult Run() {
    RunResult result = RunPurgolix(dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    return result;
  }
  ScratchDir dir_;
};

TEST_F(RoadsTest, CleanFileIsLeftAlone) {
  Configure("letter.txt", "notice.txt");
  dir_.Write("LETTER.TXT", "Hello there\r\nWorld\r\n");
  dir_.Write("NOTICE.TXT", "withheld\r\n");
  dir_.Write("BADWORDS.CTL", "darn\r\nheck\r\n");
  EXPECT_EQ(Run().output, kBanner + "No Bad Words Found!\r\n");
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "Hello there\r\nWorld\r\n");
}

TEST_F(RoadsTest, HitReplacesTheFileWithTheReplacement) {
  Configure("letter.txt", "notice.txt");
  dir_.Write("LETTER.TXT", "What a DARN day\r\n");
  dir_.Write("NOTICE.TXT", "withheld\r\n");
  dir_.Write("BADWORDS.CTL", "darn\r\n");
  EXPECT_EQ(Run().output, kBanner + "Replacing File, Please Wait...Done!\r\n");
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "withheld\r\n");
  EXPECT_EQ(dir_.Read("NOTICE.TXT"), "withheld\r\n");
}

TEST_F(RoadsTest, MissingFileToProcessIsReportedAndNothingIsCreated) {
  Configure("absent.txt", "notice.txt");
  // There is no word list either, so this message also shows that the file to process is asked
  // about first.
  EXPECT_EQ(Run().output, kBanner + "File Not Found! Try Again...\r\n");
  EXPECT_FALSE(dir_.Exists("ABSENT.TXT"));
  EXPECT_FALSE(dir_.Exists("NOTICE.TXT"));
}

TEST_F(RoadsTest, EmptyFileToProcessCountsAsMissingAndStays) {
  Configure("empty.txt", "notice.txt");
  dir_.Write("EMPTY.TXT", "");
  EXPECT_EQ(Run().output, kBanner + "File Not Found! Try Again...\r\n");
  EXPECT_TRUE(dir_.Exists("EMPTY.TXT"));
}

TEST_F(RoadsTest, MissingOrEmptyWordListAsksForIt) {
  Configure("letter.txt", "notice.txt");
  dir_.Write("LETTER.TXT", "text\r\n");
  EXPECT_EQ(Run().output, kBanner + "Please Create BADWORDS.CTL\r\n");
  EXPECT_FALSE(dir_.Exists("BADWORDS.CTL"));
  // The mark 1A ends the list before its first word, which makes it as good as empty. The literal
  // is split because a hex escape takes every hex digit behind it, here the "da" of "darn".
  dir_.Write("BADWORDS.CTL",
             "\x1A"
             "darn\r\n");
  EXPECT_EQ(Run().output, kBanner + "Please Create BADWORDS.CTL\r\n");
}

TEST_F(RoadsTest, ShortConfigurationsAreCorruptAndShowNoBanner) {
  const std::string corrupt = "Config File PURGOLIX.CFG is Corrupt or Invalid!\r\n";
  // Each of these falls short of two complete lines: the first has no line end, the second has one
  // line, and in the third the bare line feeds end no line.
  for (const std::string cfg : {"letter.txt", "letter.txt\r\n", "letter.txt\nnotice.txt\n"}) {
    dir_.Write("PURGOLIX.CFG", cfg);
    EXPECT_EQ(Run().output, corrupt) << cfg;
    EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), cfg);
  }
}

TEST_F(RoadsTest, LinesAfterTheSecondAreNeverRead) {
  dir_.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n\x01garbage*?\r\n");
  dir_.Write("LETTER.TXT", "fine\r\n");
  dir_.Write("BADWORDS.CTL", "darn\r\n");
  EXPECT_EQ(Run().output, kBanner + "No Bad Words Found!\r\n");
}

TEST_F(RoadsTest, EmptyConfigurationRunsTheSetupDialogue) {
  dir_.Write("PURGOLIX.CFG", "");
  // Called directly because Run() passes no input, and the dialogue needs its two answers.
  const RunResult result = RunPurgolix(dir_.path(), "a.txt\r\nb.txt\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "a.txt\r\nb.txt\r\n");
  EXPECT_FALSE(dir_.Exists("BADWORDS.CTL"));
}

TEST_F(RoadsTest, ABadNameOfTheFileToProcessFailsAtItsProbe) {
  struct BadName {
    std::string name;
    std::string message;
  };
  // None of these files exists, yet the answer is not "File Not Found!": the name itself is
  // refused. "longername" has ten characters where a DOS name allows eight.
  for (const BadName& c :
       {BadName{"", "Bad file name or number"}, BadName{"nodir\\x.txt", "Path not found"},
        BadName{"longername.txt", "Bad file name"}}) {
    Configure(c.name, "notice.txt");
    EXPECT_TRUE(EndsWithReport(Run().output, kBanner, c.message)) << c.name;
  }
  EXPECT_FALSE(dir_.Exists("nodir"));
}

TEST_F(RoadsTest, EmptyReplacementNameFailsAfterTheMessageAndKeepsTheFile) {
  Configure("letter.txt", "");
  dir_.Write("LETTER.TXT", "darn it\r\n");
  dir_.Write("BADWORDS.CTL", "darn\r\n");
  EXPECT_TRUE(EndsWithReport(Run().output, kBanner + "Replacing File, Please Wait...",
                             "Bad file name or number"));
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "darn it\r\n");
}

// The file and the words are written byte for byte; the name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct SearchCase {
  std::string name;
  std::string file;
  std::string words;
  bool replaced;
};

class SearchRoadTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchRoadTest, FindsWordsCaseBlindAnywhereInTheJoinedText) {
  const SearchCase& c = GetParam();
  ScratchDir dir;
  dir.Write("PURGOLIX.CFG", "in.txt\r\nout.txt\r\n");
  dir.Write("IN.TXT", c.file);
  dir.Write("OUT.TXT", "R");
  dir.Write("BADWORDS.CTL", c.words);
  const RunResult result = RunPurgolix(dir.path());
  const std::string outcome =
      c.replaced ? "Replacing File, Please Wait...Done!\r\n" : "No Bad Words Found!\r\n";
  EXPECT_EQ(result.output, kBanner + outcome);
  EXPECT_EQ(dir.Read("IN.TXT"), c.replaced ? "R" : c.file);
}

// Each line of the file enters the scan text with a space behind it. "a", an empty line and "b"
// give "a ", " " and "b ", so the word "a  b " is found; "a word" gives "a word " and matches
// "word ", but "words " does not. A file of one line end gives a single space, which is text to
// search and not a missing file. The zero byte in "da\0rn" needs the explicit length 7 to get into
// the file.
INSTANTIATE_TEST_SUITE_P(
    Words, SearchRoadTest,
    ::testing::Values(
        SearchCase{"CaseBlind", "This is BAD.\r\n", "bad\r\n", true},
        SearchCase{"InsideAWord", "Concatenate\r\n", "cat\r\n", true},
        SearchCase{"AcrossTheJoiningSpace", "two\r\nwords\r\n", "two words\r\n", true},
        SearchCase{"TrailingBlankAtLineEnd", "a word\r\n", "word \r\n", true},
        SearchCase{"TrailingBlankMidLine", "words\r\n", "word \r\n", false},
        SearchCase{"EmptyWordAlwaysFound", "anything\r\n", "zzz\r\n\r\nqqq\r\n", true},
        SearchCase{"AccentsDoNotFold", "caf\x82\r\n", "CAF\x90\r\n", false},
        SearchCase{"LastWordWithoutLineEnd", "heck\r\n", "darn\r\nheck", true},
        SearchCase{"MarkEndsTheWordList", "heck\r\n",
                   "darn\r\n\x1A"
                   "heck\r\n",
                   false},
        SearchCase{"MarkEndsTheScanText",
                   "ok\r\n\x1A"
                   "darn\r\n",
                   "darn\r\n", false},
        SearchCase{"LfOnlyFileIsOneLine", "dar\nn\n", "dar\nn\r\n", true},
        SearchCase{"PunctuationIsSearched", "well, then!\r\n", ", THEN!\r\n", true},
        SearchCase{"EmptyLinesAddSpaces", "a\r\n\r\nb\r\n", "a  b \r\n", true},
        SearchCase{"NulBytesAreDropped", std::string("da\0rn\r\n", 7), "darn\r\n", true},
        SearchCase{"OnlyALineEndIsPresent", "\r\n", "x\r\n", false}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace purgolix::testing
