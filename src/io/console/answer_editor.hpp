// The answer editor: one answer typed and edited at the cursor. The keys are bound to named
// commands by a table; each command changes the editing state alone, and the echo is drawn
// afterwards from the state before and after, through the console's primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>

#include "io/console/console.hpp"
#include "platform/terminal/key.hpp"

namespace purgolix::io {

inline constexpr std::size_t kAnswerLimit = 255;
// Typed characters wait in a batch of at most this many before they are stored.
inline constexpr std::size_t kBatchLimit = 16;

struct AnswerState {
  std::string answer;        // at most kAnswerLimit bytes
  std::size_t position = 0;  // 0..answer.size(): where the next character goes
  bool insert = false;       // off: a character replaces the one at the position
  std::string waiting;       // characters typed but not yet stored, at most kBatchLimit

  friend bool operator==(const AnswerState&, const AnswerState&) = default;
};

enum class EditCommand : std::uint8_t {
  kCharacter,  // the binding's byte, through the waiting batch
  kTab,        // spaces, like characters, up to the next multiple of 8
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,  // at the end of the answer it appends a space
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kEraseToEnd,
  kEraseAll,
  kToggleInsert,
  kToggleKeyLabels,
  kBreak,
  kLineFeed,  // ignored, but ends insert mode
  kIgnore,
  kBeep,
};

struct Binding {
  EditCommand command = EditCommand::kBeep;
  std::uint8_t byte = 0;  // the character, for kCharacter

  friend bool operator==(const Binding&, const Binding&) = default;
};

Binding BindingFor(platform::Key key);

enum class EditResult : std::uint8_t { kDone, kBeep, kFinished, kBroken };

// The effect of a command other than kCharacter and kTab on the stored answer, insert mode
// included. The waiting batch must have been stored first. kBreak moves the position to the
// end.
EditResult ApplyCommand(AnswerState& state, EditCommand command);

// Adds one typed character to the waiting batch.
void AddWaiting(AnswerState& state, std::uint8_t byte);
// The spaces a Tab adds: up to the next multiple of 8 from the position after the batch.
std::size_t TabWidth(const AnswerState& state);
// Stores the waiting batch at the position; false when it would make the answer longer than
// kAnswerLimit, and then nothing of it is stored. The batch is empty afterwards either way.
bool StoreWaiting(AnswerState& state);

// How the echo turns the shown `before` (cursor at its position) into `after`: step back,
// write these bytes (spaces past the new end blank what was removed), step back again.
struct Redraw {
  std::size_t back_first = 0;
  std::string write;
  std::size_t back_after = 0;

  friend bool operator==(const Redraw&, const Redraw&) = default;
};
Redraw PlanRedraw(const AnswerState& before, const AnswerState& after);

// Where the echo of an answer goes, by the redirection flags.
enum class EchoRoute : std::uint8_t {
  kRouteInForce,  // standard output is the console: the screen route
  kScreenOnly,    // standard output redirected, the keyboard typing: the physical screen
  kNone,          // both redirected: nothing while editing
};
EchoRoute EchoRouteFor(bool input_redirected, bool output_redirected);

// Reads one answer from the console's keys, starting at the cursor. On Enter, with standard
// output redirected, the whole answer is written there. Ctrl-C throws BreakRequested after
// moving to the end of the answer and flushing the type-ahead; a redirected standard input
// that ends raises failure 62 at `site`, the step that asked.
std::string EditAnswer(Console& console,
                       std::source_location site = std::source_location::current());

}  // namespace purgolix::io
