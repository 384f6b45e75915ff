// The check's answer from a run state: the exit status of each road, the escaping of names
// and words, and the warnings about what the run read.
#include "screening/check_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.hpp"
#include "io/memory_pool.hpp"

namespace purgolix::screening {
namespace {

// Printable ASCII, blanks included, passes through as it stands, while a quote or a backslash
// gains a backslash. Any other byte becomes \x and two upper-case hex digits, so CR gives \x0D.
TEST(CheckReport, QuotesEveryByteThatIsNotPrintableAscii) {
  // The last case passes its length, 5, because a string built from the bare literal would stop at
  // the leading NUL and be empty.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "\"\""},
      {"letter.txt", "\"letter.txt\""},
      {" two words ", "\" two words \""},
      {"C:\\DOCS\\\"A\".TXT", "\"C:\\\\DOCS\\\\\\\"A\\\".TXT\""},
      {"\x1b[2J", "\"\\x1B[2J\""},
      {"a\r\nb\t", "\"a\\x0D\\x0Ab\\x09\""},
      {std::string("\0\x7F\x80\xFE\xFF", 5), "\"\\x00\\x7F\\x80\\xFE\\xFF\""},
  };
  for (const auto& [bytes, quoted] : cases) EXPECT_EQ(Quoted(bytes), quoted);
}

class CheckReportTest : public ::testing::Test {
 protected:
  CheckReportTest() {
    state.process_file = io::Text(pool, "letter.txt");
    state.replacement_file = io::Text(pool, "notice.txt");
    state.step = Step::kSearch;
    findings.current_directory = "/home/user";
  }
  // Words are appended, so a word's place in the call, counted from 1, is the line number that a
  // warning gives.
  void Words(const std::vector<std::string>& words) {
    for (const std::string& word : words) state.bad_word_list.emplace_back(pool, word);
  }
  // Cuts each warning out of the report's full text, from after the 9 characters of "warning: " up
  // to the LF. With the mark at 0 and the LF at 20, that is 11 characters from offset 9.
  std::vector<std::string> Warnings() {
    std::vector<std::string> warnings;
    const std::string text = ReportCheck(state, findings).text;
    for (std::size_t at = 0; (at = text.find("warning: ", at)) != std::string::npos;) {
      const std::size_t end = text.find('\n', at);
      warnings.push_back(text.substr(at + 9, end - at - 9));
      at = end;
    }
    return warnings;
  }

  // Declared before the state so that it is destroyed after it: the state's texts are charged to
  // this pool.
  io::MemoryPool pool;
  RunState state;
  CheckFindings findings;
};

TEST_F(CheckReportTest, TheExitStatusTellsCleanReplaceOrNotScreened) {
  Words({"darn"});
  const std::vector<std::pair<std::optional<Road>, int>> cases{
      {Road::kClean, 0},         {Road::kReplaced, 1},        {Road::kSetup, 2},
      {Road::kCorruptConfig, 2}, {Road::kNoFileToProcess, 2}, {Road::kNoWordList, 2},
      {std::nullopt, 2},
  };
  for (const auto& [road, status] : cases) {
    findings.road = road;
    // Set for the roads too, which shows that a road, where there is one, decides the status:
    // kClean still gives 0.
    findings.failure_number = io::failure::kPermissionDenied;
    EXPECT_EQ(ReportCheck(state, findings).exit_status, status);
  }
}

// No road is set here, so the report is that of a failure. The step line quotes the name from the
// state, the file line the host's path from the cause.
TEST_F(CheckReportTest, AFailureNamesItsStepFileAndTheHostsReason) {
  state.step = Step::kFileToProcess;
  findings.failure_number = io::failure::kDeviceUnavailable;
  findings.cause = io::HostCause{"/home/user/LETTER.TXT", platform::HostError::kNotAFile};
  findings.reason = "is a FIFO";
  EXPECT_EQ(ReportCheck(state, findings).text,
            "would fail: Device unavailable\n"
            "step: reading the file to process \"letter.txt\"\n"
            "file: \"/home/user/LETTER.TXT\"\n"
            "reason: is a FIFO\n");
}

TEST_F(CheckReportTest, WarnsOfWhatTheListHoldsOncePerKind) {
  findings.road = Road::kClean;
  // The mark and "cat" are separate literals because c and a are hex digits and would be read as
  // part of the \xBF escape.
  Words(
      {"\xEF\xBB\xBF"
       "cat",
       "dog\nfish", "  ", "", "\nx"});
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "BADWORDS.CTL begins with a UTF-8 byte-order mark: its bytes are "
                            "part of the first word",
                            "BADWORDS.CTL line 2 holds a bare LF: only CR LF (or CR) ends a "
                            "line, so the words before and after it are one word",
                            "BADWORDS.CTL line 3 holds only blanks: every line of the scan text "
                            "ends in a space, so it is found in nearly every file",
                        }));
}

// A long extension is cut, .text to .TEX, but a stem of 12 characters is refused. Drive and
// directory parts draw no warning.
TEST_F(CheckReportTest, WarnsOfNamesThatTheRulesRefuseOrCut) {
  findings.road = Road::kClean;
  Words({"cat"});
  const std::vector<std::pair<std::string, std::string>> cases{
      {"notice.txt", ""},
      {"NOTICE.TXT", ""},
      {"c:\\docs\\notice.txt", ""},
      {"../notice.txt", ""},
      {"notice.text",
       "the replacement file \"notice.text\" is not an 8.3 name: a run takes it as "
       "\"NOTICE.TEX\""},
      {"announcement.txt",
       "the replacement file \"announcement.txt\" is not a name under the DOS rules: opening it "
       "fails with Bad file name"},
      {"not*ce.txt",
       "the replacement file \"not*ce.txt\" is not a name under the DOS rules: opening it fails "
       "with Bad file name"},
      {"",
       "the replacement file \"\" is not a name under the DOS rules: opening it fails with Bad "
       "file name or number"},
  };
  for (const auto& [name, warning] : cases) {
    SCOPED_TRACE(name);
    state.replacement_file = io::Text(pool, name);
    const std::vector<std::string> warnings = Warnings();
    // An empty expectation means no warnings at all, so the other names and words in the state
    // must draw none either.
    EXPECT_EQ(warnings,
              warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{warning});
  }
}

TEST_F(CheckReportTest, ConfigurationWarningsComeEvenWhenItIsCorrupt) {
  findings.road = Road::kCorruptConfig;
  state.step = Step::kConfiguration;
  // With no CR the two lines stay one name, which leaves the replacement name empty. Under this
  // road that empty name draws no warning.
  state.process_file = io::Text(pool, "\xEF\xBB\xBFletter.txt\nnotice.txt\n");
  state.replacement_file = io::Text();
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "PURGOLIX.CFG begins with a UTF-8 byte-order mark: its bytes are "
                            "part of the first name",
                            "PURGOLIX.CFG holds a bare LF: only CR LF (or CR) ends a line, so "
                            "its lines run together",
                        }));
}

}  // namespace
}  // namespace purgolix::screening
