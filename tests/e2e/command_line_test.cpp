// --help and --version as the only argument answer on standard output and touch nothing;
// every other command line is an ordinary run, which reads no argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_test.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

const std::string kVersionAnswer = "purgolix 1.10\n";

// A directory where an ordinary run replaces the letter.
void ConfigureAHit(const ScratchDir& dir) {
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
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectTheAnswer(const std::string& word, const std::string& output) {
  if (word == "--version") {
    EXPECT_EQ(output, kVersionAnswer);
    return;
  }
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
    EXPECT_EQ(Entries(configured).size(), 4u);

    ScratchDir empty;
    const RunResult first = RunPurgolixWith(empty.path(), {word});
    EXPECT_EQ(first.exit_status, 0);
    ExpectTheAnswer(word, first.output);
    EXPECT_TRUE(Entries(empty).empty()) << "the setup dialogue ran";
  }
}

TEST(CommandLine, AnyOtherCommandLineIsAnOrdinaryRun) {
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

using CommandLineOnATerminal = PtyTest;

// On a terminal the answer stands at the shell's cursor like any command's output: the
// screen is not cleared, the terminal not asked for its cursor, its settings not changed.
TEST_F(CommandLineOnATerminal, TheAnswerFollowsThePrompt) {
  ConfigureAHit(dir_);
  START_OR_SKIP({}, "exec \"$0\" --version");
  session_->Preload("old line\r\n$ ");
  ASSERT_EQ(session_->WaitForExit(), 0);
  EXPECT_EQ(session_->RowText(1), "old line");
  EXPECT_EQ(session_->RowText(2), "$ purgolix 1.10");
  EXPECT_EQ(session_->cursor_row(), 3);
  EXPECT_EQ(session_->cursor_column(), 1);
  EXPECT_TRUE(session_->cursor_visible());
  EXPECT_TRUE(ShellSettings());
  EXPECT_EQ(dir_.Read("LETTER.TXT"), "What a darn day\r\n");
}

}  // namespace
}  // namespace purgolix::testing
