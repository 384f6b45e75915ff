#include "io/console/ask_text.hpp"

#include <optional>
#include <string>

#include "io/console/answer_editor.hpp"
#include "io/console/answer_field.hpp"
#include "io/failure.hpp"

namespace purgolix::io {
namespace {

// Bytes through the route in force as they stand: no fit rule, nothing added.
void Write(Console& console, std::string_view bytes) {
  for (char c : bytes) console.OutputChar(static_cast<std::uint8_t>(c));
}

void Refuse(Console& console) {
  console.OutputLineEnd();
  Write(console, "Redo from start");
  console.OutputLineEnd();
}

// The field as a text in the pool; nothing when the pool has no room for it, which refuses
// the answer instead of ending the run.
std::optional<Text> StoreField(MemoryPool& pool, Console& console, std::string_view field) {
  try {
    return Text(pool, std::string(field));
  } catch (const Failure& failure) {
    if (failure.number() != failure::kOutOfStringSpace) throw;
    console.OutputLineEnd();
    Write(console, FailureMessage(failure::kOutOfStringSpace));
    return std::nullopt;
  }
}

}  // namespace

Text AskText(MemoryPool& pool, Console& console, std::string_view prompt,
             std::source_location site) {
  for (;;) {
    Write(console, prompt);
    const std::string answer = EditAnswer(console, site);
    console.OutputLineEnd();
    // The answer was echoed on the screen while the line ends went to standard output.
    if (console.output_redirected() && !console.input_redirected()) console.ScreenLineEnd();
    if (const std::optional<std::string_view> field = ParseAnswerField(answer)) {
      if (std::optional<Text> text = StoreField(pool, console, *field)) return std::move(*text);
    }
    Refuse(console);
  }
}

Text AskText(Runtime& runtime, std::string_view prompt, std::source_location site) {
  return AskText(runtime.pool, runtime.console, prompt, site);
}

}  // namespace purgolix::io
