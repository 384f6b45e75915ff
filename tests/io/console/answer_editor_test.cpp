#include "io/console/answer_editor.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "io/failure.hpp"
#include "support/console_fakes.hpp"

namespace purgolix::io {

// Readable failure messages for the plain structs under test.
void PrintTo(const Binding& b, std::ostream* out) {
  *out << "{command " << int(b.command) << ", byte " << int(b.byte) << '}';
}
void PrintTo(const Redraw& r, std::ostream* out) {
  *out << "{back " << r.back_first << ", write \"" << r.write << "\", back " << r.back_after << '}';
}

namespace {

using platform::Key;
using platform::KeyKind;
using testing::ConsoleOnFakes;
using C = EditCommand;

constexpr Key K(KeyKind kind, std::uint8_t value = 0) { return {kind, value}; }

AnswerState At(std::string answer, std::size_t position, std::string waiting = {}) {
  return {std::move(answer), position, false, std::move(waiting)};
}

// ---- The binding table -------------------------------------------------------------------

struct BindingCase {
  Key key;
  Binding expected;
};

TEST(AnswerEditorBindings, EveryKeyOfTheTableAndItsCtrlLetterTwin) {
  const std::vector<BindingCase> cases = {
      {Key::Byte('a'), {C::kCharacter, 'a'}},
      {Key::Byte(' '), {C::kCharacter, ' '}},
      {Key::Byte(0x7F), {C::kCharacter, 0x7F}},
      {Key::Byte(0xFE), {C::kCharacter, 0xFE}},
      {Key::Byte(13), {C::kEnter}},
      {Key::Byte(8), {C::kBackspace}},
      {K(KeyKind::kDelete), {C::kDelete}},
      {K(KeyKind::kLeft), {C::kLeft}},
      {Key::Byte(29), {C::kLeft}},
      {K(KeyKind::kRight), {C::kRight}},
      {Key::Byte(28), {C::kRight}},
      {K(KeyKind::kHome), {C::kHome}},
      {Key::Byte(11), {C::kHome}},
      {K(KeyKind::kEnd), {C::kEnd}},
      {Key::Byte(14), {C::kEnd}},
      {K(KeyKind::kCtrlLeft), {C::kWordLeft}},
      {Key::Byte(2), {C::kWordLeft}},
      {K(KeyKind::kCtrlRight), {C::kWordRight}},
      {Key::Byte(6), {C::kWordRight}},
      {K(KeyKind::kCtrlEnd), {C::kEraseToEnd}},
      {Key::Byte(5), {C::kEraseToEnd}},
      {Key::Byte(27), {C::kEraseAll}},
      {Key::Byte(21), {C::kEraseAll}},
      {K(KeyKind::kInsert), {C::kToggleInsert}},
      {Key::Byte(18), {C::kToggleInsert}},
      {Key::Byte(9), {C::kTab}},
      {Key::Byte(3), {C::kBreak}},
      {Key::Byte(20), {C::kToggleKeyLabels}},
      {Key::Byte(10), {C::kLineFeed}},
      {K(KeyKind::kFunction, 1), {C::kIgnore}},
      {K(KeyKind::kFunction, 12), {C::kIgnore}},
  };
  for (const BindingCase& c : cases) {
    EXPECT_EQ(BindingFor(c.key), c.expected)
        << "kind " << int(c.key.kind) << " value " << int(c.key.value);
  }
}

TEST(AnswerEditorBindings, CtrlLettersThatAreCharacters) {
  for (int b : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(BindingFor(Key::Byte(byte)), (Binding{C::kCharacter, byte})) << b;
  }
}

TEST(AnswerEditorBindings, KeysThatBeep) {
  for (Key key :
       {K(KeyKind::kUp), K(KeyKind::kDown), Key::Byte(7), Key::Byte(12), K(KeyKind::kCtrlHome),
        K(KeyKind::kPageUp), K(KeyKind::kPageDown), K(KeyKind::kCtrlPageUp),
        K(KeyKind::kCtrlPageDown), K(KeyKind::kShiftTab), K(KeyKind::kAlt, 'X'),
        K(KeyKind::kUnknown), Key::Byte(0), Key::Byte(30), Key::Byte(31)}) {
    EXPECT_EQ(BindingFor(key).command, C::kBeep)
        << "kind " << int(key.kind) << " value " << int(key.value);
  }
}

// ---- Each command's effect ---------------------------------------------------------------

struct CommandCase {
  const char* name;
  std::string answer;
  std::size_t position;
  bool insert;
  EditCommand command;
  std::string expected_answer;
  std::size_t expected_position;
  bool expected_insert;
  EditResult expected_result = EditResult::kDone;
};

const std::string k255(255, 'x');

const std::vector<CommandCase> kCommandCases = {
    {"backspace inside", "abc", 2, true, C::kBackspace, "ac", 1, true},
    {"backspace at the end", "abc", 3, false, C::kBackspace, "ab", 2, false},
    {"backspace at 0 takes the character there", "abc", 0, false, C::kBackspace, "bc", 0, false},
    {"backspace on nothing", "", 0, false, C::kBackspace, "", 0, false},
    {"del inside", "abc", 1, true, C::kDelete, "ac", 1, true},
    {"del at the end", "abc", 3, false, C::kDelete, "abc", 3, false},
    {"left", "abc", 2, true, C::kLeft, "abc", 1, false},
    {"left at 0", "abc", 0, true, C::kLeft, "abc", 0, false},
    {"right", "abc", 1, true, C::kRight, "abc", 2, false},
    {"right at the end appends a space", "ab", 2, false, C::kRight, "ab ", 3, false},
    {"right at the end of a full answer", k255, 255, false, C::kRight, k255, 255, false,
     EditResult::kBeep},
    {"home", "abc", 2, true, C::kHome, "abc", 0, false},
    {"end", "abc", 1, true, C::kEnd, "abc", 3, false},
    {"word left from the end", "copy  a.txt", 11, false, C::kWordLeft, "copy  a.txt", 8, false},
    {"word left over a dot", "copy  a.txt", 8, false, C::kWordLeft, "copy  a.txt", 6, false},
    {"word left from inside a word", "copy  a.txt", 3, false, C::kWordLeft, "copy  a.txt", 0,
     false},
    {"word left with no word before", "  ab", 2, true, C::kWordLeft, "  ab", 2, false},
    {"word right from a word start", "copy  a.txt", 0, false, C::kWordRight, "copy  a.txt", 6,
     false},
    {"word right from inside a word", "copy  a.txt", 2, false, C::kWordRight, "copy  a.txt", 6,
     false},
    {"word right with no word after", "a.txt  ", 2, false, C::kWordRight, "a.txt  ", 2, false},
    {"digits are word, underscore is not", "a1_b", 0, false, C::kWordRight, "a1_b", 3, false},
    {"bytes above 127 are not word", "a\x82z", 0, false, C::kWordRight, "a\x82z", 2, false},
    {"ctrl-end erases to the end", "abcd", 1, true, C::kEraseToEnd, "a", 1, false},
    {"esc erases everything", "abcd", 2, true, C::kEraseAll, "", 0, false},
    {"ins on", "ab", 1, false, C::kToggleInsert, "ab", 1, true},
    {"ins off", "ab", 1, true, C::kToggleInsert, "ab", 1, false},
    {"enter ends the answer wherever the position is", "ab", 1, true, C::kEnter, "ab", 1, false,
     EditResult::kFinished},
    {"break moves to the end", "abcd", 1, true, C::kBreak, "abcd", 4, false, EditResult::kBroken},
    {"ctrl-j is ignored but ends insert mode", "ab", 1, true, C::kLineFeed, "ab", 1, false},
    {"function keys are ignored", "ab", 1, true, C::kIgnore, "ab", 1, true},
    {"ctrl-t changes nothing", "ab", 1, true, C::kToggleKeyLabels, "ab", 1, true},
    {"a beeping key changes nothing", "ab", 1, true, C::kBeep, "ab", 1, true, EditResult::kBeep},
};

TEST(AnswerEditorCommands, EffectOnTheState) {
  for (const CommandCase& c : kCommandCases) {
    AnswerState state{c.answer, c.position, c.insert, {}};
    const EditResult result = ApplyCommand(state, c.command);
    EXPECT_EQ(state.answer, c.expected_answer) << c.name;
    EXPECT_EQ(state.position, c.expected_position) << c.name;
    EXPECT_EQ(state.insert, c.expected_insert) << c.name;
    EXPECT_EQ(result, c.expected_result) << c.name;
  }
}

struct StoreCase {
  const char* name;
  std::string answer;
  std::size_t position;
  bool insert;
  std::string waiting;
  bool stored;
  std::string expected_answer;
  std::size_t expected_position;
};

TEST(AnswerEditorCommands, StoringTheWaitingBatch) {
  const std::string x250(250, 'x');
  const std::vector<StoreCase> cases = {
      {"overwrite inside", "abcdef", 2, false, "XY", true, "abXYef", 4},
      {"overwrite past the end", "abc", 2, false, "XYZ", true, "abXYZ", 5},
      {"insert", "abc", 1, true, "XY", true, "aXYbc", 3},
      {"insert up to the limit", x250, 0, true, "12345", true, "12345" + x250, 5},
      {"insert past the limit: all of it refused", x250, 0, true, "123456", false, x250, 0},
      {"overwrite inside a full answer", k255, 250, false, "12345", true,
       std::string(250, 'x') + "12345", 255},
      {"overwrite running past the limit", k255, 251, false, "12345", false, k255, 251},
  };
  for (const StoreCase& c : cases) {
    AnswerState state{c.answer, c.position, c.insert, c.waiting};
    EXPECT_EQ(StoreWaiting(state), c.stored) << c.name;
    EXPECT_EQ(state.answer, c.expected_answer) << c.name;
    EXPECT_EQ(state.position, c.expected_position) << c.name;
    EXPECT_TRUE(state.waiting.empty()) << c.name;
  }
}

TEST(AnswerEditorCommands, TabGoesToTheNextMultipleOfEightCountingWaitingCharacters) {
  EXPECT_EQ(TabWidth(At("", 0, "")), 8u);
  EXPECT_EQ(TabWidth(At("abc", 3, "")), 5u);
  EXPECT_EQ(TabWidth(At("abc", 3, "de")), 3u);
  EXPECT_EQ(TabWidth(At("abcdefgh", 8, "")), 8u);
  EXPECT_EQ(TabWidth(At("abcdefgh", 1, "")), 7u);  // from the position, not the end
}

TEST(AnswerEditorRedraw, PlansOnlyWhatChanged) {
  // A move back steps back; a move forward writes the cells again.
  EXPECT_EQ(PlanRedraw(At("abcd", 3), At("abcd", 1)), (Redraw{2, "", 0}));
  EXPECT_EQ(PlanRedraw(At("abcd", 1), At("abcd", 4)), (Redraw{0, "bcd", 0}));
  // Overwriting in place rewrites that cell alone.
  EXPECT_EQ(PlanRedraw(At("abcd", 1), At("aXcd", 2)), (Redraw{0, "X", 0}));
  // A deletion redraws the rest and blanks the freed cell.
  EXPECT_EQ(PlanRedraw(At("abcd", 1), At("acd", 1)), (Redraw{0, "cd ", 3}));
  // Esc from inside the answer: back to its start, blank it all, back again.
  EXPECT_EQ(PlanRedraw(At("abc", 2), At("", 0)), (Redraw{2, "   ", 3}));
}

// ---- The editor on a console -------------------------------------------------------------

TEST(AnswerEditor, TypedAnswerIsEchoedAndReturned) {
  ConsoleOnFakes fakes(20, 5);
  fakes.keys.Type(
      "ab\x08"
      "c\r");
  EXPECT_EQ(EditAnswer(fakes.console), "ac");
  EXPECT_EQ(fakes.Row(1), "ac                  ");
  EXPECT_EQ(fakes.standard_output(), "");
  EXPECT_FALSE(fakes.display.cursor_visible);
}

struct EchoCase {
  bool input_redirected;
  bool output_redirected;
  std::string screen_row;
  std::string standard_output;
};

TEST(AnswerEditor, EchoFollowsTheRedirection) {
  const std::vector<EchoCase> cases = {
      {false, false, "xz     ", ""},
      {true, false, "xz     ", ""},
      {false, true, "xz     ", "xz"},  // echoed on the screen, the result to the output
      {true, true, "       ", "xz"},   // nothing at all while editing
  };
  for (const EchoCase& c : cases) {
    ConsoleOnFakes fakes(7, 4, c.input_redirected, c.output_redirected);
    fakes.keys.Type(
        "xy\x08z\x1b"
        "xz\r");
    EXPECT_EQ(EditAnswer(fakes.console), "xz");
    EXPECT_EQ(fakes.Row(1), c.screen_row) << c.input_redirected << c.output_redirected;
    EXPECT_EQ(fakes.standard_output(), c.standard_output)
        << c.input_redirected << c.output_redirected;
  }
}

TEST(AnswerEditor, EditingInsideAWrappedAnswerRedrawsTheRestAndBlanksWhatWasRemoved) {
  ConsoleOnFakes fakes(8, 6);
  fakes.console.Print("Name:");
  fakes.keys.Type("abcdefghij");
  fakes.keys.Press(K(KeyKind::kHome));
  fakes.keys.Press(K(KeyKind::kDelete));
  fakes.keys.Press(K(KeyKind::kRight));
  fakes.keys.Press(Key::Byte(8));
  fakes.keys.Type("\r");
  EXPECT_EQ(EditAnswer(fakes.console), "cdefghij");
  EXPECT_EQ(fakes.Row(1), "Name:cde");
  EXPECT_EQ(fakes.Row(2), "fghij   ");
  EXPECT_EQ(fakes.Row(3), "        ");
  EXPECT_EQ(fakes.CursorRow(), 1);  // Enter leaves the cursor at the position
  EXPECT_EQ(fakes.CursorColumn(), 6);
}

TEST(AnswerEditor, InsertModeMovesTheRestRight) {
  ConsoleOnFakes fakes(6, 6);
  fakes.keys.Type("held");
  fakes.keys.Press(K(KeyKind::kHome));
  fakes.keys.Press(K(KeyKind::kInsert));
  fakes.keys.Type("wit\r");
  EXPECT_EQ(EditAnswer(fakes.console), "witheld");
  EXPECT_EQ(fakes.Row(1), "withel");
  EXPECT_EQ(fakes.Row(2), "d     ");
}

TEST(AnswerEditor, TabWritesSpacesLikeCharacters) {
  ConsoleOnFakes fakes(20, 4);
  fakes.keys.Type("ab\tc");
  fakes.keys.Press(K(KeyKind::kHome));
  fakes.keys.Press(K(KeyKind::kInsert));
  fakes.keys.Type("\t\r");
  EXPECT_EQ(EditAnswer(fakes.console), "        ab      c");
}

TEST(AnswerEditor, AnswerAfterAFullRowStartsOnTheNextRow) {
  ConsoleOnFakes fakes(6, 5);
  fakes.console.Print("123456");  // the line-full state
  ASSERT_EQ(fakes.CursorColumn(), 7);
  fakes.keys.Type("ab");
  fakes.keys.Press(K(KeyKind::kHome));
  fakes.keys.Type("\r");
  EXPECT_EQ(EditAnswer(fakes.console), "ab");
  EXPECT_EQ(fakes.Row(1), "123456");
  EXPECT_EQ(fakes.Row(2), "ab    ");
  EXPECT_EQ(fakes.CursorRow(), 2);
  EXPECT_EQ(fakes.CursorColumn(), 1);
}

TEST(AnswerEditor, EmptyAnswerAfterAFullRowStillTakesTheNextRow) {
  ConsoleOnFakes fakes(6, 5);
  fakes.console.Print("123456");
  fakes.keys.Type("\r");
  EXPECT_EQ(EditAnswer(fakes.console), "");
  EXPECT_EQ(fakes.CursorRow(), 2);
  EXPECT_EQ(fakes.CursorColumn(), 1);
}

TEST(AnswerEditor, CursorShowsOnlyWhileWaitingInTheShapeOfTheMode) {
  ConsoleOnFakes fakes(20, 4);
  fakes.keys.Type("a");
  fakes.keys.Press(K(KeyKind::kInsert));
  fakes.keys.Type("b");
  fakes.keys.Press(K(KeyKind::kLeft));  // ends insert mode
  fakes.keys.Type("\r");
  EditAnswer(fakes.console);
  using S = platform::CursorShape;  // the half block shows as a block
  const std::vector<std::optional<S>> expected = {S::kUnderline, S::kUnderline, S::kBlock,
                                                  S::kBlock, S::kUnderline};
  EXPECT_EQ(fakes.keys.shapes_at_reads, expected);
  EXPECT_FALSE(fakes.display.cursor_visible);
}

TEST(AnswerEditor, BreakGoesToTheEndFlushesAndThrows) {
  ConsoleOnFakes fakes(20, 4);
  fakes.keys.Type("abc");
  fakes.keys.Press(K(KeyKind::kHome));
  fakes.keys.Type(
      "\x03"
      "more keys");
  fakes.keys.typed_ahead = true;
  EXPECT_THROW(EditAnswer(fakes.console), BreakRequested);
  EXPECT_EQ(fakes.Row(1).substr(0, 4), "abc ");
  EXPECT_EQ(fakes.CursorColumn(), 4);
  EXPECT_EQ(fakes.keys.flushes, 1);
  EXPECT_EQ(fakes.console.ReadKey(), std::nullopt);  // the type-ahead is gone
}

TEST(AnswerEditor, RedirectedInputEndingInsideTheAnswerIsInputPastEndOfFile) {
  ConsoleOnFakes fakes(20, 4, true, true);
  fakes.keys.Type("name");
  try {
    EditAnswer(fakes.console);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), failure::kInputPastEndOfFile);
  }
  EXPECT_EQ(fakes.standard_output(), "");
}

TEST(AnswerEditor, IgnoredAndBeepingKeysLeaveTheAnswer) {
  ConsoleOnFakes fakes(20, 4, true, true);
  fakes.keys.Type("a\n");
  fakes.keys.Press(K(KeyKind::kFunction, 1));
  fakes.keys.Press(K(KeyKind::kUp));
  fakes.keys.Type(
      "\x07"
      "\x01"
      "\x1a\r");
  EXPECT_EQ(EditAnswer(fakes.console), "a\x01\x1a");
  EXPECT_EQ(fakes.beeps(), 2);
}

struct LimitCase {
  const char* name;
  bool input_redirected;
  bool typed_ahead;
  std::size_t typed;
  std::size_t stored;
  int beeps;
};

// Characters are stored in batches: one by one as they are typed, sixteen at a time from a
// redirected input or a full type-ahead. A batch that would pass 255 is refused whole.
TEST(AnswerEditor, TheLimitOf255RefusesWholeBatches) {
  const std::vector<LimitCase> cases = {
      {"typed, 255", false, false, 255, 255, 0},
      {"typed, 256: the last one beeps", false, false, 256, 255, 1},
      {"typed, 258: each extra one beeps", false, false, 258, 255, 3},
      {"redirected, 255: the last batch stored at Enter", true, false, 255, 255, 0},
      {"redirected, 256: the 16th batch refused", true, false, 256, 240, 1},
      {"redirected, 260: a short last batch fits again", true, false, 260, 244, 1},
      {"typed ahead, 256", false, true, 256, 240, 1},
  };
  for (const LimitCase& c : cases) {
    ConsoleOnFakes fakes(80, 25, c.input_redirected, false);
    fakes.keys.typed_ahead = c.typed_ahead;
    fakes.keys.Type(std::string(c.typed, 'n') + "\r");
    EXPECT_EQ(EditAnswer(fakes.console).size(), c.stored) << c.name;
    EXPECT_EQ(fakes.beeps(), c.beeps) << c.name;
  }
}

TEST(AnswerEditor, AKeyThatIsNotACharacterStoresTheBatchFirst) {
  ConsoleOnFakes fakes(40, 4, true, false);  // batches of 16 wait for a reason to go
  fakes.keys.Type("abcde");
  fakes.keys.Press(K(KeyKind::kLeft));
  fakes.keys.Type("X\r");
  EXPECT_EQ(EditAnswer(fakes.console), "abcdX");
}

// Whatever the keys, the screen shows exactly the answer from where it began, and the cursor
// stands after it once End is pressed: random edits on a narrow window, the answer wrapping
// and the window scrolling (the window still holds a whole answer, as a real screen does).
TEST(AnswerEditor, ScreenAlwaysShowsTheAnswer) {
  const std::vector<Key> alphabet = {
      Key::Byte('a'),        Key::Byte('b'),         Key::Byte('7'),       Key::Byte(' '),
      Key::Byte('.'),        Key::Byte('q'),         Key::Byte(8),         K(KeyKind::kDelete),
      K(KeyKind::kLeft),     K(KeyKind::kRight),     K(KeyKind::kHome),    K(KeyKind::kEnd),
      K(KeyKind::kCtrlLeft), K(KeyKind::kCtrlRight), K(KeyKind::kInsert),  K(KeyKind::kInsert),
      Key::Byte(9),          K(KeyKind::kUp),        K(KeyKind::kCtrlEnd), Key::Byte(27),
      Key::Byte('z'),        Key::Byte('c'),         Key::Byte('d'),       Key::Byte('e'),
      Key::Byte('f'),        Key::Byte('-'),         Key::Byte('9'),
  };
  constexpr int kColumns = 9;
  constexpr int kRows = 32;
  constexpr int kStartRow = 30;
  constexpr int kStartColumn = 5;
  std::mt19937 random(4242);
  int scrolled = 0;
  for (int run = 0; run < 400; ++run) {
    ConsoleOnFakes fakes(kColumns, kRows, run % 3 == 1, false, {kStartRow, 1});
    fakes.keys.typed_ahead = run % 3 == 2;
    fakes.console.Print("PRO ");  // the answer starts at kStartColumn
    const int length = 1 + run % 120;
    for (int i = 0; i < length; ++i) {
      fakes.keys.Press(alphabet[random() % alphabet.size()]);
    }
    fakes.keys.Press(K(KeyKind::kEnd));
    fakes.keys.Type("\r");
    const std::string answer = EditAnswer(fakes.console);

    if (fakes.display.window_scrolls > 0) ++scrolled;
    const int origin_row = kStartRow - fakes.display.window_scrolls;
    ASSERT_GE(origin_row, 1);
    ASSERT_EQ(fakes.Row(origin_row).substr(0, 4), "PRO ") << "run " << run;
    std::string shown;
    for (int r = origin_row; r < kRows; ++r) {
      shown += fakes.Row(r).substr(r == origin_row ? kStartColumn - 1 : 0);
    }
    ASSERT_EQ(shown, answer + std::string(shown.size() - answer.size(), ' ')) << "run " << run;

    // Right after a last column the cursor may stand in the line-full state of that row or
    // at the start of the next one: both are the same place for what comes next.
    const int end = kStartColumn - 1 + static_cast<int>(answer.size());
    const int row = origin_row + end / kColumns;
    const int column = end % kColumns + 1;
    const bool same_place =
        (fakes.CursorRow() == row && fakes.CursorColumn() == column) ||
        (column == 1 && fakes.CursorRow() == row - 1 && fakes.CursorColumn() == kColumns + 1);
    ASSERT_TRUE(same_place) << "run " << run << ": cursor " << fakes.CursorRow() << ','
                            << fakes.CursorColumn() << " for " << row << ',' << column;
  }
  EXPECT_GT(scrolled, 20);  // the runs did reach answers that scroll the window
}

}  // namespace
}  // namespace purgolix::io
