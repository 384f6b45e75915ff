/*
 * Turns keys into one edited answer of at most 255 bytes. Each key is looked up as a binding:
 * characters and tabs gather in a waiting batch, while other commands run through a table of
 * handlers that change only the state. The loop stores the batch before it runs such a command,
 * then compares the state before and after to plan the smallest stretch of cells to write again.
 * Handlers rely on the position staying within the answer and keep it so. The loop ends with the
 * answer on Enter, or by an exception on a break or when the input runs out.
 */
#include "io/console/answer_editor.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

using platform::Key;
using platform::KeyKind;
using C = EditCommand;

constexpr Binding Char(std::uint8_t byte) { return {C::kCharacter, byte}; }
constexpr Binding Do(EditCommand command) { return {command, 0}; }

// The bytes 0 to 31: the Ctrl-letter keys. A handful stand for themselves as characters.
constexpr std::array<Binding, 32> kControlBindings{{
    Do(C::kBeep),             // 0   Ctrl-@ (a redirected input's 0 arrives as 254)
    Char(1),                  // 1   Ctrl-A
    Do(C::kWordLeft),         // 2   Ctrl-B
    Do(C::kBreak),            // 3   Ctrl-C
    Char(4),                  // 4   Ctrl-D
    Do(C::kEraseToEnd),       // 5   Ctrl-E
    Do(C::kWordRight),        // 6   Ctrl-F
    Do(C::kBeep),             // 7   Ctrl-G
    Do(C::kBackspace),        // 8   Ctrl-H, Backspace
    Do(C::kTab),              // 9   Ctrl-I, Tab
    Do(C::kLineFeed),         // 10  Ctrl-J
    Do(C::kHome),             // 11  Ctrl-K
    Do(C::kBeep),             // 12  Ctrl-L
    Do(C::kEnter),            // 13  Ctrl-M, Enter
    Do(C::kEnd),              // 14  Ctrl-N
    Char(15),                 // 15  Ctrl-O
    Char(16),                 // 16  Ctrl-P
    Char(17),                 // 17  Ctrl-Q
    Do(C::kToggleInsert),     // 18  Ctrl-R
    Char(19),                 // 19  Ctrl-S
    Do(C::kToggleKeyLabels),  // 20  Ctrl-T
    Do(C::kEraseAll),         // 21  Ctrl-U
    Char(22),                 // 22  Ctrl-V
    Char(23),                 // 23  Ctrl-W
    Char(24),                 // 24  Ctrl-X
    Char(25),                 // 25  Ctrl-Y
    Char(26),                 // 26  Ctrl-Z
    Do(C::kEraseAll),         // 27  Esc
    Do(C::kRight),            // 28  Ctrl-backslash
    Do(C::kLeft),             // 29  Ctrl-]
    Do(C::kBeep),             // 30
    Do(C::kBeep),             // 31
}};

// The extended keys; any not listed beeps.
constexpr std::array<std::pair<KeyKind, EditCommand>, 10> kExtendedBindings{{
    {KeyKind::kLeft, C::kLeft},
    {KeyKind::kRight, C::kRight},
    {KeyKind::kHome, C::kHome},
    {KeyKind::kEnd, C::kEnd},
    {KeyKind::kInsert, C::kToggleInsert},
    {KeyKind::kDelete, C::kDelete},
    {KeyKind::kCtrlLeft, C::kWordLeft},
    {KeyKind::kCtrlRight, C::kWordRight},
    {KeyKind::kCtrlEnd, C::kEraseToEnd},
    {KeyKind::kFunction, C::kIgnore},
}};

// ASCII letters and digits alone make words; an underscore or a byte above 127 separates them.
bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

EditResult Backspace(AnswerState& s) {
  if (s.position > 0) {
    s.answer.erase(--s.position, 1);
  } else if (!s.answer.empty()) {
    s.answer.erase(0, 1);  // at the start it takes the character under the cursor
  }
  return EditResult::kDone;
}

EditResult Delete(AnswerState& s) {
  if (s.position < s.answer.size()) s.answer.erase(s.position, 1);
  return EditResult::kDone;
}

EditResult Left(AnswerState& s) {
  if (s.position > 0) --s.position;
  return EditResult::kDone;
}

EditResult Right(AnswerState& s) {
  // At the end the move needs a new cell, so it adds a space; an answer already at the limit beeps
  // and keeps its position.
  if (s.position == s.answer.size()) {
    if (s.answer.size() >= kAnswerLimit) return EditResult::kBeep;
    s.answer.push_back(' ');
  }
  ++s.position;
  return EditResult::kDone;
}

EditResult Home(AnswerState& s) {
  s.position = 0;
  return EditResult::kDone;
}

EditResult End(AnswerState& s) {
  s.position = s.answer.size();
  return EditResult::kDone;
}

// A word move that finds no word to go to leaves the position where it is.
EditResult WordLeft(AnswerState& s) {
  // From 5 in "ab cd" the first loop stops at once and the second goes back to 3. The search runs
  // on a copy, so finding only separators changes nothing.
  std::size_t p = s.position;
  while (p > 0 && !IsWordByte(s.answer[p - 1])) --p;
  if (p == 0) return EditResult::kDone;
  while (p > 0 && IsWordByte(s.answer[p - 1])) --p;
  s.position = p;
  return EditResult::kDone;
}

EditResult WordRight(AnswerState& s) {
  const std::size_t n = s.answer.size();
  std::size_t p = s.position;
  while (p < n && IsWordByte(s.answer[p])) ++p;
  while (p < n && !IsWordByte(s.answer[p])) ++p;
  // From 0 in "ab cd" the loops stop at 2 and then 3, the start of the next word. From 3 they
  // reach the end, which is no word start, so the position stays.
  if (p < n) s.position = p;
  return EditResult::kDone;
}

EditResult EraseToEnd(AnswerState& s) {
  s.answer.resize(s.position);
  return EditResult::kDone;
}

EditResult EraseAll(AnswerState& s) {
  s.answer.clear();
  s.position = 0;
  return EditResult::kDone;
}

EditResult ToggleInsert(AnswerState& s) {
  s.insert = !s.insert;
  return EditResult::kDone;
}

EditResult Break(AnswerState& s) {
  s.position = s.answer.size();  // the cursor stands right after the typed text
  return EditResult::kBroken;
}

EditResult Finish(AnswerState&) { return EditResult::kFinished; }
// Also fills the rows of kCharacter and kTab, which the editor's loop sends to the waiting batch
// instead of here.
EditResult Nothing(AnswerState&) { return EditResult::kDone; }
EditResult Beep(AnswerState&) { return EditResult::kBeep; }

struct CommandEntry {
  EditCommand command;
  // Insert mode ends after the handler has run, even when the handler only beeps.
  bool insert_off;
  EditResult (*apply)(AnswerState&);
};

// In the order of EditCommand. The function-key label line has no labels to show in this
// program, so Ctrl-T changes nothing.
constexpr std::array<CommandEntry, 19> kCommands{{
    {C::kCharacter, false, Nothing},
    {C::kTab, false, Nothing},
    {C::kEnter, true, Finish},
    {C::kBackspace, false, Backspace},
    {C::kDelete, false, Delete},
    {C::kLeft, true, Left},
    {C::kRight, true, Right},
    {C::kHome, true, Home},
    {C::kEnd, true, End},
    {C::kWordLeft, true, WordLeft},
    {C::kWordRight, true, WordRight},
    {C::kEraseToEnd, true, EraseToEnd},
    {C::kEraseAll, true, EraseAll},
    {C::kToggleInsert, false, ToggleInsert},
    {C::kToggleKeyLabels, false, Nothing},
    {C::kBreak, true, Break},
    {C::kLineFeed, true, Nothing},
    {C::kIgnore, false, Nothing},
    {C::kBeep, false, Beep},
}};

// EntryFor uses the command's value as an index, so row order must match the enum. The check walks
// the rows alone: a command added at the end of the enum also needs its own row and a larger array
// size.
constexpr bool CommandsInOrder() {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (static_cast<std::size_t>(kCommands[i].command) != i) return false;
  }
  return true;
}
static_assert(CommandsInOrder());

const CommandEntry& EntryFor(EditCommand command) {
  return kCommands[static_cast<std::size_t>(command)];
}

// When one text is the start of the other, the result is the shorter length: "abc" against "abcd"
// gives 3.
std::optional<std::size_t> FirstDifference(const std::string& a, const std::string& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (ia == a.end() && ib == b.end()) return std::nullopt;
  return static_cast<std::size_t>(ia - a.begin());
}

// Both texts must have the same length and differ somewhere, since the loop has no lower bound of
// its own. For "abcd" and "axcd" it steps from 4 to 2 and stops there.
std::size_t LastDifference(const std::string& a, const std::string& b) {
  std::size_t i = a.size();
  while (a[i - 1] == b[i - 1]) --i;
  return i;  // one past it
}

}  // namespace

Binding BindingFor(Key key) {
  if (key.kind == KeyKind::kByte) {
    return key.value < kControlBindings.size() ? kControlBindings[key.value] : Char(key.value);
  }
  for (const auto& [kind, command] : kExtendedBindings) {
    if (kind == key.kind) return Do(command);
  }
  return Do(C::kBeep);
}

EditResult ApplyCommand(AnswerState& state, EditCommand command) {
  const CommandEntry& entry = EntryFor(command);
  const EditResult result = entry.apply(state);
  if (entry.insert_off) state.insert = false;
  return result;
}

void AddWaiting(AnswerState& state, std::uint8_t byte) {
  state.waiting.push_back(static_cast<char>(byte));
}

std::size_t TabWidth(const AnswerState& state) {
  // The result runs from 1 to 8: position 3 with 2 waiting gives 3, and a total of 8 gives a full
  // 8.
  return 8 - (state.position + state.waiting.size()) % 8;
}

bool StoreWaiting(AnswerState& state) {
  // Emptied before the length test, so a refused batch does not come back with the next character.
  const std::string batch = std::exchange(state.waiting, {});
  const std::size_t size = state.answer.size();
  // Overwriting lengthens the answer only past its end: 10 bytes with 3 typed at 4 stay 10, while
  // insert mode makes 13. At size and position 254, a batch of 2 would give 256 and is refused
  // whole.
  const std::size_t grown =
      state.insert ? size + batch.size() : std::max(size, state.position + batch.size());
  if (grown > kAnswerLimit) return false;
  if (state.insert) {
    state.answer.insert(state.position, batch);
  } else {
    // Only the bytes that exist are replaced: in a 5-byte answer, 3 typed at 4 replace one byte
    // and the size becomes 7.
    state.answer.replace(state.position, std::min(batch.size(), size - state.position), batch);
  }
  state.position += batch.size();
  return true;
}

Redraw PlanRedraw(const AnswerState& before, const AnswerState& after) {
  const std::optional<std::size_t> first = FirstDifference(before.answer, after.answer);
  if (!first) {  // a move alone: back over the cells, or forward by writing them again
    if (after.position < before.position) return {before.position - after.position, {}, 0};
    return {0, after.answer.substr(before.position, after.position - before.position), 0};
  }
  const std::size_t old_size = before.answer.size();
  const std::size_t new_size = after.answer.size();
  // Text of the same length changed in place only where it differs; otherwise everything
  // from the first change shifted, and the cells the answer no longer covers are blanked.
  std::size_t stop = old_size == new_size ? LastDifference(before.answer, after.answer)
                                          : std::max(old_size, new_size);
  // The writing must reach the new position, or back_after would wrap below zero. Typing "xa" over
  // the start of "aab" changes only the first cell, yet two are written so that the cursor ends at
  // 2.
  stop = std::max(stop, after.position);
  // The cursor moves forward only by writing, so when it stands before the first change the
  // unchanged cells between are written too.
  const std::size_t from = std::min(before.position, *first);
  Redraw plan;
  plan.back_first = before.position - from;
  // Inserting c at 2 in "abd" writes "cd" and steps back 1. Backspace at the end of "abcd" steps
  // back 1, writes one blank from the line below and steps back 1 again.
  plan.write = after.answer.substr(from, std::min(stop, new_size) - from);
  if (stop > new_size) plan.write.append(stop - new_size, ' ');
  plan.back_after = stop - after.position;
  return plan;
}

EchoRoute EchoRouteFor(bool input_redirected, bool output_redirected) {
  if (!output_redirected) return EchoRoute::kRouteInForce;
  return input_redirected ? EchoRoute::kNone : EchoRoute::kScreenOnly;
}

namespace {

// Serves a single answer: Run moves the text out of the state at the end, so each EditAnswer call
// builds a new editor with an empty answer and insert mode off.
class Editor {
 public:
  Editor(Console& console, std::source_location site)
      : console_(console),
        site_(site),
        echo_(EchoRouteFor(console.input_redirected(), console.output_redirected())),
        from_keyboard_(!console.input_redirected()) {}

  std::string Run() {
    StartOnFreshRowWhenFull();
    for (;;) {
      const Binding binding = BindingFor(NextKey());
      if (binding.command == C::kCharacter || binding.command == C::kTab) {
        TypeCharacters(binding);
        continue;
      }
      StoreBatch();
      // Copied after the batch is stored, because StoreBatch has already drawn that text; the
      // comparison then shows the command's change alone.
      const AnswerState before = state_;
      const EditResult result = ApplyCommand(state_, binding.command);
      // Drawn before the result is acted on, so that a break leaves the cursor after the text
      // before the exception goes out.
      Draw(before);
      if (result == EditResult::kBeep) console_.Beep();
      if (result == EditResult::kFinished) return Finish();
      if (result == EditResult::kBroken) {
        console_.FlushTypeAhead();
        throw BreakRequested();
      }
    }
  }

 private:
  // The answer never starts in the line-full state: it goes to column 1 of the next row.
  void StartOnFreshRowWhenFull() {
    if (echo_ != EchoRoute::kNone && console_.CursorColumn() > console_.columns()) {
      EchoLineEnd();
    }
  }

  Key NextKey() {
    console_.ShowCursor(state_.insert ? platform::CursorShape::kBlock
                                      : platform::CursorShape::kUnderline);
    const std::optional<Key> key = console_.ReadKey();
    // Hidden before the test for a missing key, so the failure path does not leave the cursor
    // showing.
    console_.HideCursor();
    if (!key) RaiseFailure(failure::kInputPastEndOfFile, site_);
    return *key;
  }

  void TypeCharacters(const Binding& binding) {
    // Counted once, since each space added would shrink the width. A Tab may span two batches: at
    // position 4 with 14 waiting it adds 6, two of which fill the batch of 16 and four wait.
    const std::size_t count = binding.command == C::kTab ? TabWidth(state_) : 1;
    const auto byte = binding.command == C::kTab ? std::uint8_t{' '} : binding.byte;
    for (std::size_t i = 0; i < count; ++i) {
      AddWaiting(state_, byte);
      if (state_.waiting.size() >= kBatchLimit) StoreBatch();
    }
    // Typed keys are stored one by one; a redirected input fills whole batches.
    if (from_keyboard_ && !console_.KeyWaiting()) StoreBatch();
  }

  void StoreBatch() {
    if (state_.waiting.empty()) return;
    const AnswerState before = state_;
    if (StoreWaiting(state_)) {
      Draw(before);
    } else {
      // The refused batch is gone but the answer and position are unchanged, so there is nothing
      // to draw.
      console_.Beep();
    }
  }

  void Draw(const AnswerState& before) {
    if (echo_ == EchoRoute::kNone) return;
    const Redraw plan = PlanRedraw(before, state_);
    Back(plan.back_first);
    for (char c : plan.write) Echo(static_cast<std::uint8_t>(c));
    Back(plan.back_after);
  }

  void Back(std::size_t cells) {
    // CursorBack goes from column 1 to the end of the row above, so this also works for an answer
    // that spans rows.
    for (std::size_t i = 0; i < cells; ++i) console_.CursorBack();
  }

  void Echo(std::uint8_t byte) {
    if (echo_ == EchoRoute::kRouteInForce) {
      console_.OutputChar(byte);
    } else {
      console_.ScreenChar(byte);
    }
  }

  void EchoLineEnd() {
    if (echo_ == EchoRoute::kRouteInForce) {
      console_.OutputLineEnd();
    } else {
      console_.ScreenLineEnd();
    }
  }

  std::string Finish() {
    // A redirected standard output has seen nothing of the editing: it gets the answer whole.
    if (console_.output_redirected()) {
      // While editing, Echo sends to OutputChar only when output is not redirected, so the answer
      // is not written twice. No line end follows it here.
      for (char c : state_.answer) console_.OutputChar(static_cast<std::uint8_t>(c));
    }
    return std::move(state_.answer);
  }

  Console& console_;
  const std::source_location site_;
  const EchoRoute echo_;
  const bool from_keyboard_;
  AnswerState state_;
};

}  // namespace

std::string EditAnswer(Console& console, std::source_location site) {
  return Editor(console, site).Run();
}

}  // namespace purgolix::io
