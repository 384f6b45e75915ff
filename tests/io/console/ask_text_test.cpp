#include "io/console/ask_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/failure.hpp"
#include "support/console_fakes.hpp"

namespace purgolix::io {
namespace {

using testing::ConsoleOnFakes;

// Both sides redirected: everything AskText shows is in the standard output.
struct AskCase {
  const char* name;
  std::string input;
  std::string field;
  std::string output;
};

TEST(AskText, PromptAnswerAndRefusalsAsTheOutputShowsThem) {
  const std::vector<AskCase> cases = {
      {"plain", "DATA.TXT\r", "DATA.TXT", "Name: DATA.TXT\r\n"},
      {"blanks around", "  data.txt  \r", "data.txt", "Name:   data.txt  \r\n"},
      {"empty", "\r", "", "Name: \r\n"},
      {"quoted comma", "\"a,b\"\r", "a,b", "Name: \"a,b\"\r\n"},
      {"unquoted comma asked again", "a,b\r\"a,b\"\r", "a,b",
       "Name: a,b\r\n\r\nRedo from start\r\nName: \"a,b\"\r\n"},
      {"text after the closing quote", "\"a\" b\rc\r", "c",
       "Name: \"a\" b\r\n\r\nRedo from start\r\nName: c\r\n"},
      {"refused twice", ",\r,\rok\r", "ok",
       "Name: ,\r\n\r\nRedo from start\r\nName: ,\r\n\r\nRedo from start\r\nName: ok\r\n"},
  };
  for (const AskCase& c : cases) {
    MemoryPool pool;
    ConsoleOnFakes fakes(80, 25, true, true);
    fakes.keys.Type(c.input);
    const Text field = AskText(pool, fakes.console, "Name: ");
    EXPECT_EQ(field.bytes(), c.field) << c.name;
    EXPECT_EQ(fakes.standard_output(), c.output) << c.name;
    EXPECT_EQ(pool.used(), MemoryPool::TextCost(c.field.size())) << c.name;
  }
}

TEST(AskText, PromptIsPrintedWithoutTheFitRule) {
  ConsoleOnFakes fakes(20, 5);
  fakes.console.Print("0123456789");
  fakes.keys.Type("x\r");
  MemoryPool pool;
  AskText(pool, fakes.console, "A prompt too long");  // 17 bytes from column 11: no line end first
  EXPECT_EQ(fakes.Row(1), "0123456789A prompt t");
  EXPECT_EQ(fakes.Row(2), "oo longx            ");
}

TEST(AskText, NoRoomForTheFieldIsOutOfStringSpaceThenRedo) {
  MemoryPool pool(6);  // room for a text of 4 bytes, not of 5
  ConsoleOnFakes fakes(80, 25, true, true);
  fakes.keys.Type("abcde\rabcd\r");
  const Text field = AskText(pool, fakes.console, "? ");
  EXPECT_EQ(field.bytes(), "abcd");
  EXPECT_EQ(fakes.standard_output(),
            "? abcde\r\n\r\nOut of string space\r\nRedo from start\r\n? abcd\r\n");
}

TEST(AskText, OutputRedirectedGetsTheAnswerWhileTheScreenShowsTheEcho) {
  ConsoleOnFakes fakes(20, 5, false, true);
  fakes.keys.Type("ab,c\rabc\r");
  MemoryPool pool;
  EXPECT_EQ(AskText(pool, fakes.console, "P: ").bytes(), "abc");
  EXPECT_EQ(fakes.standard_output(), "P: ab,c\r\n\r\nRedo from start\r\nP: abc\r\n");
  // The screen saw only the echoes, each answer's row ended there by its own line end.
  EXPECT_EQ(fakes.Row(1), "ab,c                ");
  EXPECT_EQ(fakes.Row(2), "abc                 ");
  EXPECT_EQ(fakes.CursorRow(), 3);
}

TEST(AskText, LineEndAfterAWrappedAnswerComesFromTheEditingRow) {
  ConsoleOnFakes fakes(10, 6);
  fakes.keys.Type("abcdefghijklmn");
  fakes.keys.Press({platform::KeyKind::kHome, 0});
  fakes.keys.Type("\r");
  MemoryPool pool;
  AskText(pool, fakes.console, "> ");
  fakes.console.Print("next");
  EXPECT_EQ(fakes.Row(1), "> abcdefgh");
  EXPECT_EQ(fakes.Row(2), "nextmn    ");  // written over the answer's second row
}

TEST(AskText, BreakAndEndOfInputLeaveThroughAskText) {
  MemoryPool pool;
  ConsoleOnFakes broken(80, 25);
  broken.keys.Type("ab\x03");
  EXPECT_THROW(AskText(pool, broken.console, "? "), BreakRequested);

  ConsoleOnFakes ended(80, 25, true, true);
  ended.keys.Type("ab,\rab");
  const unsigned asked_on = __LINE__ + 2;
  try {
    AskText(pool, ended.console, "? ");
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), failure::kInputPastEndOfFile);
    // The address is the asking step's, not a line of the editor.
    EXPECT_EQ(f.where().segment, SourceFileNumber(__FILE__));
    EXPECT_EQ(f.where().offset, asked_on);
  }
  EXPECT_EQ(ended.standard_output(), "? ab,\r\n\r\nRedo from start\r\n? ");
  EXPECT_EQ(pool.used(), 0u);
}

}  // namespace
}  // namespace purgolix::io
