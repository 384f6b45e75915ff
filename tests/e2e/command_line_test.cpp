// --help and --version as the only argument answer on standard output and touch nothing;
// every other command line is an ordinary run, which reads no argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_session.hpp"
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

TEST(CommandLine, AnyOtherCommandLineIsAnOrdinaryRun) {
  // The answer needs exactly one argument in the exact spelling: a second argument, other case, a
  // trailing "=" or a short form each lose it.
  const std::vector<std::vector<std::string>> command_lines{
      {"--help", "--version"}, {"--version", "x"}, {"-h"}, {"--HELP"},
      {"--version="},          {"help"},           {"-V"}, {""},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ScratchDir dir;
    ConfigureAHit(dir);
    const RunResult result = RunPurgolixWith(dir.path(), args);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, RunBannerOutput() + "Replacing File, Please Wait...Done!\r\n");
    EXPECT_EQ(dir.Read("LETTER.TXT"), "withheld\r\n");
  }
}

// Compares member by member, because a memcmp of the whole struct could trip over padding bytes.
// Line speeds are not compared.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// On a terminal the answer stands at the shell's cursor like any command's output: the
// screen is not cleared, the terminal not asked for its cursor, its settings not changed.
TEST(CommandLine, OnATerminalTheAnswerFollowsThePrompt) {
  ScratchDir dir;
  ConfigureAHit(dir);
  PtyOptions options;
  options.directory = dir.path();
  std::string why;
  auto session = PtySession::Start({PURGOLIX_BINARY, "--version"}, options, why);
  if (!session) GTEST_SKIP() << why;
  // Leaves the cursor on row 2 just after "$ ", so the answer completes that row and its newline
  // moves the cursor to row 3, column 1.
  session->Preload("old line\r\n$ ");
  ASSERT_EQ(session->WaitForExit(), 0);
  EXPECT_EQ(session->RowText(1), "old line");
  EXPECT_EQ(session->RowText(2), "$ purgolix 1.10");
  EXPECT_EQ(session->cursor_row(), 3);
  EXPECT_EQ(session->cursor_column(), 1);
  EXPECT_TRUE(session->cursor_visible());
  EXPECT_TRUE(SameSettings(session->Settings(), session->initial_settings()));
  EXPECT_EQ(dir.Read("LETTER.TXT"), "What a darn day\r\n");
}

}  // namespace
}  // namespace purgolix::testing
