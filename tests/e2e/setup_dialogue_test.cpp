// The first run with standard input and output redirected: the answers as the input gives
// them, the exact output, and the configuration file written (or not).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

using namespace std::string_literals;

// Feeds the setup dialogue from a redirected input and checks the whole output and the
// configuration it writes. A carriage return ends an answer; an accepted one is echoed and the
// next prompt follows, a refused one brings the same prompt again. PURGOLIX.CFG appears only once
// both answers are complete, so the tests for input that ends early and for a break look for its
// absence. The table covers how answers are parsed, and the later tests the ways a dialogue stops
// and the length limit.
const std::string kSetupBanner = SetupBannerOutput();
const std::string kAsk1 = "File To Process: ";
const std::string kAsk2 = "File To Replace With: ";
// The first line end closes the line of the refused answer, which gets none of its own, and the
// second leaves an empty line.
const std::string kRedo = "\r\n\r\nRedo from start\r\n";
const std::string kDone = "Purgolix! Has been configured. Thankyou For Trying Purgolix!\r\n";

struct DialogueCase {
  const char* name;
  std::string input;
  std::string output;  // after the banner
  std::string config;
};

// The strings above must stay defined before this table, since it is built from them at start-up
// in the order of definition. The tab is echoed as eight blanks, which with the typed one makes
// nine before "notice.txt". The zero byte in an input needs the "s" suffix, or the string would
// end there.
const std::vector<DialogueCase> kAnswered = {
    {"plain answers", "data.txt\rnotice.txt\r",
     kAsk1 + "data.txt\r\n" + kAsk2 + "notice.txt\r\n" + kDone, "data.txt\r\nnotice.txt\r\n"},
    {"letters kept as typed, CR LF line ends", "Data.Txt\r\nNOTICE.txt\r\n",
     kAsk1 + "Data.Txt\r\n" + kAsk2 + "NOTICE.txt\r\n" + kDone, "Data.Txt\r\nNOTICE.txt\r\n"},
    {"blanks around are dropped", "  data.txt  \r\t notice.txt \r",
     kAsk1 + "  data.txt  \r\n" + kAsk2 + "         notice.txt \r\n" + kDone,
     "data.txt\r\nnotice.txt\r\n"},
    {"quoted answers keep commas and blanks", "\"a,b.txt\"\r\" c d \"\r",
     kAsk1 + "\"a,b.txt\"\r\n" + kAsk2 + "\" c d \"\r\n" + kDone, "a,b.txt\r\n c d \r\n"},
    {"an open quote runs to the end", "\"  x.txt\r\"y\" \r",
     kAsk1 + "\"  x.txt\r\n" + kAsk2 + "\"y\" \r\n" + kDone, "  x.txt\r\ny\r\n"},
    {"an unquoted comma is asked again", "a,b.txt\rc.txt\rd.txt\r",
     kAsk1 + "a,b.txt" + kRedo + kAsk1 + "c.txt\r\n" + kAsk2 + "d.txt\r\n" + kDone,
     "c.txt\r\nd.txt\r\n"},
    {"text after a closing quote is asked again", "c.txt\r\"d\" e\rd\r",
     kAsk1 + "c.txt\r\n" + kAsk2 + "\"d\" e" + kRedo + kAsk2 + "d\r\n" + kDone, "c.txt\r\nd\r\n"},
    {"empty answers", "\r\r", kAsk1 + "\r\n" + kAsk2 + "\r\n" + kDone, "\r\n\r\n"},
    {"editing bytes: backspace, escape",
     "dx\batum\x1b"
     "data\rjunk\x1bn.txt\r",
     kAsk1 + "data\r\n" + kAsk2 + "n.txt\r\n" + kDone, "data\r\nn.txt\r\n"},
    {"0 is taken as 254, Ctrl-A and 127 are characters", "\x01x\x00\r\x7F\r"s,
     kAsk1 + "\x01x\xFE\r\n" + kAsk2 + "\x7F\r\n" + kDone, "\x01x\xFE\r\n\x7F\r\n"},
    {"a beep goes to the output at once",
     "a\x07"
     "b\rc\r",
     kAsk1 + "\aab\r\n" + kAsk2 + "c\r\n" + kDone, "ab\r\nc\r\n"},
};

TEST(SetupDialogueRun, AnswersAreStoredAsParsed) {
  for (const DialogueCase& c : kAnswered) {
    // A new folder for each case, because a configuration left by the last one would start a
    // screening run instead of the dialogue.
    ScratchDir dir;
    const RunResult result = RunPurgolix(dir.path(), c.input);
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_EQ(result.output, kSetupBanner + c.output) << c.name;
    EXPECT_EQ(dir.Read("PURGOLIX.CFG"), c.config) << c.name;
  }
}

TEST(SetupDialogueRun, AFreshFileReplacesAnEmptyOne) {
  ScratchDir dir;
  dir.Write("PURGOLIX.CFG", "");
  EXPECT_EQ(RunPurgolix(dir.path(), "a\rb\r").output,
            kSetupBanner + kAsk1 + "a\r\n" + kAsk2 + "b\r\n" + kDone);
  EXPECT_EQ(dir.Read("PURGOLIX.CFG"), "a\r\nb\r\n");
}

struct EndedCase {
  const char* name;
  std::string input;
  std::string output_before_report;
};

// No configuration is written when the input ends before both answers are complete; a line
// feed alone does not end an answer.
TEST(SetupDialogueRun, InputEndingInsideAnAnswerIsInputPastEndOfFile) {
  // The characters of an unfinished answer are missing from the expected output: the echo comes
  // only when the answer is ended, so "data.t" leaves the bare prompt.
  const std::vector<EndedCase> cases = {
      {"no input at all", "", kAsk1},
      {"inside the first answer", "data.t", kAsk1},
      {"inside the second answer", "data.txt\rnot", kAsk1 + "data.txt\r\n" + kAsk2},
      {"line feeds alone", "data.txt\nnotice.txt\n", kAsk1},
      {"after a refusal", "a,b\r", kAsk1 + "a,b" + kRedo + kAsk1},
  };
  for (const EndedCase& c : cases) {
    ScratchDir dir;
    const RunResult result = RunPurgolix(dir.path(), c.input);
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_TRUE(EndsWithReport(result.output, kSetupBanner + c.output_before_report,
                               "Input past end of file"))
        << c.name << ": " << result.output;
    EXPECT_FALSE(dir.Exists("PURGOLIX.CFG")) << c.name;
  }
}

// The address of a report names the step that asked: the same prompt gives the same one,
// the other prompt another.
TEST(SetupDialogueRun, EachPromptsEndOfInputHasAnAddressOfItsOwn) {
  const auto address = [](const std::string& input) {
    ScratchDir dir;
    const std::string output = RunPurgolix(dir.path(), input).output;
    // Takes the nine characters before the last two of the output. A shorter output is returned
    // whole, as the subtraction would wrap round and substr would throw.
    return output.size() < 11 ? output : output.substr(output.size() - 11, 9);
  };
  const std::string first = address("");
  EXPECT_EQ(address("data.t"), first);
  EXPECT_NE(address("data.txt\rnot"), first);
}

TEST(SetupDialogueRun, BreakAtThePromptWritesNoConfiguration) {
  ScratchDir dir;
  // The break drops what was typed, so "abc" is never echoed and "def" is not read as an answer.
  // The literal is split because "def" are hex digits and would join the escape.
  const RunResult result = RunPurgolix(dir.path(),
                                       "abc\x03"
                                       "def\r");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, kSetupBanner + kAsk1 + "*Break*");
  EXPECT_FALSE(dir.Exists("PURGOLIX.CFG"));
}

TEST(SetupDialogueRun, TheLongestAnswerIsStoredWhole) {
  ScratchDir dir;
  const std::string longest(255, 'n');
  // The first answer fits: fifteen batches hold 240 characters, and the sixteenth brings 15 more
  // and the carriage return. With the "x" the sixteenth batch holds 16 characters, which would
  // make 256, so it is dropped and 240 remain. The beep goes out at once and so stands before the
  // echo.
  const RunResult result = RunPurgolix(dir.path(), longest + "\r" + longest + "x\r");
  // From a redirected input the characters go in batches of 16: the batch holding the 256th
  // is refused whole with one beep.
  const std::string stored = std::string(240, 'n');
  EXPECT_EQ(result.output,
            kSetupBanner + kAsk1 + longest + "\r\n" + kAsk2 + "\a" + stored + "\r\n" + kDone);
  EXPECT_EQ(dir.Read("PURGOLIX.CFG"), longest + "\r\n" + stored + "\r\n");
}

}  // namespace
}  // namespace purgolix::testing
