// --help and --version as the only argument answer on standard output and touch nothing;
// every other command line but --check is refused: one line on standard error, exit status
// 2, nothing touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/pty_test.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

// Runs the built program in scratch directories and checks its output, exit status and the files
// it leaves. The tests share a setup in which an ordinary run would overwrite LETTER.TXT, so an
// untouched letter shows that the run stopped at its answer, and a replaced one that it ignored
// its arguments. The last test repeats the version answer on a pseudo-terminal, where the screen,
// cursor and settings can be checked too.
const std::string kVersionAnswer = "purgolix 1.10\n";

// A directory where an ordinary run replaces the letter.
void ConfigureAHit(const ScratchDir& dir) {
  // The file to process comes first, its replacement second. The names are lower case and the
  // files on disk upper case, so a hit also needs the lookup to ignore case.
  dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("LETTER.TXT", "What a darn day\r\n");
  dir.Write("NOTICE.TXT", "withheld\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
}

std::vector<std::string> Entries(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectTheAnswer(const std::string& word, const std::string& output) {
  if (word == "--version") {
    EXPECT_EQ(output, kVersionAnswer);
    return;
  }
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(output.rfind("Usage: purgolix\n", 0), 0u) << output;
  EXPECT_NE(output.find("PURGOLIX.CFG"), std::string::npos);
  EXPECT_NE(output.find("BADWORDS.CTL"), std::string::npos);
  EXPECT_TRUE(output.ends_with("See purgolix(1).\n")) << output;
  EXPECT_EQ(output.find_first_of("\r\x1b"), std::string::npos) << "not plain LF text";
}

TEST(CommandLine, HelpAndVersionAnswerAndTouchNoFile) {
  for (const std::string word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    ScratchDir configured;
    ConfigureAHit(configured);
    const RunResult hit = RunPurgolixWith(configured.path(), {word});
    EXPECT_EQ(hit.exit_status, 0);
    ExpectTheAnswer(word, hit.output);
    EXPECT_EQ(configured.Read("LETTER.TXT"), "What a darn day\r\n") << "the letter was replaced";
    // The four files are those laid above; a leftover temporary file would make five.
    EXPECT_EQ(Entries(configured).size(), 4u);

    // Without a configuration an ordinary run would create one and ask for the file names, so a
    // directory still empty rules out both.
    ScratchDir empty;
    const RunResult first = RunPurgolixWith(empty.path(), {word});
    EXPECT_EQ(first.exit_status, 0);
    ExpectTheAnswer(word, first.output);
    EXPECT_TRUE(Entries(empty).empty()) << "the setup dialogue ran";
  }
}

// The run with standard error to a file, whose bytes are put in `errors`.
RunResult RunCapturingErrors(const ScratchDir& dir, const std::vector<std::string>& args,
                             std::string& errors) {
  ScratchDir err;
  const std::string path = err.path() / "stderr";
  const RunResult result = RunPurgolixEntered(
      [&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return fd >= 0 && dup2(fd, STDERR_FILENO) >= 0 && chdir(dir.path().c_str()) == 0;
      },
      {}, {}, args);
  errors = ReadFile(path);
  return result;
}

TEST(CommandLine, AnyOtherCommandLineIsRefusedAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string line;  // on standard error
  };
  const std::string help = "; try 'purgolix --help'\n";
  const std::vector<Case> cases{
      {{"-h"}, "purgolix: unknown argument \"-h\"" + help},
      {{"-?"}, "purgolix: unknown argument \"-?\"" + help},
      {{"/?"}, "purgolix: unknown argument \"/?\"" + help},
      {{"--HELP"}, "purgolix: unknown argument \"--HELP\"" + help},
      {{"--version="}, "purgolix: unknown argument \"--version=\"" + help},
      {{"letter.txt"}, "purgolix: unknown argument \"letter.txt\"" + help},
      {{""}, "purgolix: unknown argument \"\"" + help},
      {{"--help", "--version"}, "purgolix: unexpected argument \"--version\" after --help" + help},
      {{"--check", "letter.txt"},
       "purgolix: unexpected argument \"letter.txt\" after --check" + help},
      {{"--version", "x", "y"}, "purgolix: unexpected argument \"x\" after --version" + help},
      // Control bytes and quotes never reach the terminal as they are.
      {{"\x1b[2J\r\n\"\\\xff"},
       "purgolix: unknown argument \"\\x1B[2J\\x0D\\x0A\\\"\\\\\\xFF\"" + help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ScratchDir dir;
    ConfigureAHit(dir);
    const DirSnapshot before(dir.path());
    std::string errors;
    const RunResult result = RunCapturingErrors(dir, c.args, errors);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(errors, c.line);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(Unchanged(before, dir.path()));

    ScratchDir empty;
    EXPECT_EQ(RunCapturingErrors(empty, c.args, errors).exit_status, 2);
    EXPECT_TRUE(Entries(empty).empty()) << "the setup dialogue ran";
  }
}

// On a terminal the answer stands at the shell's cursor like any command's output: the
// screen is not cleared, the terminal not asked for its cursor, its settings not changed.
struct TerminalCase {
  std::string word;
  int status;
  std::string row;  // the answer's first row, after the prompt
};

class CommandLineOnATerminal : public PtyTest,
                               public ::testing::WithParamInterface<TerminalCase> {};

// A refusal and a check as well: neither clears the screen, asks the terminal or waits.
TEST_P(CommandLineOnATerminal, TheAnswerFollowsThePrompt) {
  const TerminalCase& c = GetParam();
  ConfigureAHit(dir_);
  const DirSnapshot before(dir_.path());
  START_OR_SKIP({}, "exec \"$0\" " + c.word);
  session_->Preload("old line\r\n$ ");
  ASSERT_EQ(session_->WaitForExit(), c.status);
  EXPECT_EQ(session_->RowText(1), "old line");
  EXPECT_EQ(session_->RowText(2), c.row);
  EXPECT_EQ(session_->cursor_column(), 1);
  EXPECT_TRUE(session_->cursor_visible());
  EXPECT_TRUE(ShellSettings());
  EXPECT_TRUE(Unchanged(before, dir_.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineOnATerminal,
    ::testing::Values(
        TerminalCase{"--version", 0, "$ purgolix 1.10"},
        TerminalCase{"-h", 2, "$ purgolix: unknown argument \"-h\"; try 'purgolix --help'"},
        TerminalCase{"--check", 1, "$ would replace \"letter.txt\" with \"notice.txt\""}),
    [](const ::testing::TestParamInfo<TerminalCase>& param) {
      return std::string(param.index == 0 ? "Version" : param.index == 1 ? "Refusal" : "Check");
    });

}  // namespace
}  // namespace purgolix::testing
