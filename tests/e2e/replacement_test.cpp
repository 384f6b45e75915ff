// The file replacement: an exact copy, and the file to process never lost on a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

// Every test lays a small screening run in a scratch directory, runs the binary on it and compares
// the printed text and the files left on disk. The fixture writes a configuration, a letter that
// holds the listed word and the word list, but no NOTICE.TXT, so each test decides what the
// replacement is. The parameterized cases reuse that setup with replacement names that cannot be
// opened and expect the letter to survive.
const std::string kReplacing = RunBannerOutput() + "Replacing File, Please Wait...";

class ReplacementTest : public ::testing::Test {
 protected:
  ReplacementTest() {
    dir_.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
    dir_.Write("LETTER.TXT", kLetter);
    dir_.Write("BADWORDS.CTL", "darn\r\n");
  }
  // Exit status 0 is expected even when the run reports an error, so failures are told apart by
  // the output alone.
  RunResult Run() {
    RunResult result = RunPurgolix(dir_.path());
    EXPECT_EQ(result.exit_status, 0);
    return result;
  }
  // Nothing but the files the test made: no temporary copy left behind.
  std::size_t FileCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++n;
    return n;
  }
  static constexpr const char* kLetter = "a darn letter\r\n";
  // GoogleTest builds a new fixture object for each test, so no files carry over from one test to
  // the next.
  ScratchDir dir_;
};

TEST_F(ReplacementTest, CopiesEveryByteOfSmallFiles) {
  // The explicit length 5 is needed because the literal begins with a NUL, which would otherwise
  // end the string at once.
  const std::string bytes = std::string("\0\x1A\r\n\xFF", 5);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    // The previous round left bytes without "darn" in the letter; unless it is written again, the
    // next run has nothing to replace.
    dir_.Write("LETTER.TXT", kLetter);
    dir_.Write("NOTICE.TXT", bytes.substr(0, n));
    EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
    EXPECT_EQ(dir_.Read("LETTER.TXT"), bytes.substr(0, n)) << n << " bytes";
  }
  EXPECT_EQ(FileCount(), 4u);
}

TEST_F(ReplacementTest, CopiesALargeFileExactly) {
  std::string big(48 << 20, '\0');
  // Varied bytes make a lost or misplaced block show: i = 1 gives 2654435761 >> 13 = 324027, whose
  // low byte is 187.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  big += "tail";
  dir_.Write("NOTICE.TXT", big);
  EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
  // A plain comparison keeps a failure from printing some 48 MiB twice.
  EXPECT_TRUE(dir_.Read("LETTER.TXT") == big);
}

TEST_F(ReplacementTest, AMissingReplacementIsCreatedEmptyAndSoIsTheResult) {
  EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
  EXPECT_TRUE(dir_.Exists("NOTICE.TXT"));
  EXPECT_EQ(dir_.Read("NOTICE.TXT"), "");
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "");
}

TEST_F(ReplacementTest, OneFileNamedTwiceEndsEmpty) {
  dir_.Write("PURGOLIX.CFG", "letter.txt\r\nLETTER.TXT\r\n");
  EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "");
  // Only the fixture's three files remain, as no line of this configuration names NOTICE.TXT.
  EXPECT_EQ(FileCount(), 3u);
}

TEST_F(ReplacementTest, AReadOnlyReplacementIsReadAndLeftUnchanged) {
  dir_.Write("NOTICE.TXT", "withheld\r\n");
  chmod((dir_.path() / "NOTICE.TXT").c_str(), 0444);
  EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "withheld\r\n");
  EXPECT_EQ(dir_.Read("NOTICE.TXT"), "withheld\r\n");
  struct stat st {};
  stat((dir_.path() / "LETTER.TXT").c_str(), &st);
  // The replacement's 0444 must not pass to the letter with its bytes.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the new file is an ordinary one";
}

// The new file takes the old one's entry, spelled as it is on disk, so that other programs,
// scripts and links that name the file reach the new text; only a file the tool creates
// where none was (the missing replacement file above) is spelled in upper case.
TEST_F(ReplacementTest, TheReplacedFileKeepsTheSpellingItHasOnDisk) {
  namespace fs = std::filesystem;
  // The link lives in a second directory so that it stays out of the exact listing below.
  ScratchDir elsewhere;
  for (const std::string spelling : {"letter.txt", "Letter.Txt", "LETTER.TXT"}) {
    SCOPED_TRACE(spelling);
    fs::remove(dir_.path() / "LETTER.TXT");
    dir_.Write(spelling, kLetter);
    dir_.Write("NOTICE.TXT", "withheld\r\n");
    fs::remove(elsewhere.path() / "link");
    fs::create_symlink(dir_.path() / spelling, elsewhere.path() / "link");
    EXPECT_EQ(Run().output, kReplacing + "Done!\r\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected{"BADWORDS.CTL", "NOTICE.TXT", "PURGOLIX.CFG", spelling};
    // Directory order is unspecified, and the spelling moves the letter's place: "LETTER.TXT"
    // sorts before "NOTICE.TXT", "letter.txt" after "PURGOLIX.CFG".
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(dir_.Read(spelling), "withheld\r\n");
    EXPECT_EQ(ReadFile(elsewhere.path() / "link"), "withheld\r\n");
    // Gives the next round the name its first remove expects.
    fs::rename(dir_.path() / spelling, dir_.path() / "LETTER.TXT");
  }
}

struct BadReplacement {
  std::string name;
  std::string message;
};

class BadReplacementTest : public ReplacementTest,
                           public ::testing::WithParamInterface<BadReplacement> {};

TEST_P(BadReplacementTest, LeavesTheFileToProcessAsItWas) {
  dir_.Write("PURGOLIX.CFG", "letter.txt\r\n" + GetParam().name + "\r\n");
  EXPECT_TRUE(EndsWithReport(Run().output, kReplacing, GetParam().message));
  EXPECT_EQ(dir_.Read("LETTER.TXT"), kLetter);
  // Three files mean that neither a replacement nor a temporary copy was left.
  EXPECT_EQ(FileCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Names, BadReplacementTest,
                         ::testing::Values(BadReplacement{"", "Bad file name or number"},
                                           BadReplacement{"a*b", "Bad file name"},
                                           BadReplacement{"nodir\\x.txt", "Path not found"}));

}  // namespace
}  // namespace purgolix::testing
