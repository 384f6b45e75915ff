// The answer field parser on arbitrary answers, compared with a plain character-by-character
// reading of the field rules; the field it gives is always a piece of the answer itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "io/console/answer_field.hpp"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view answer) {
  std::fprintf(stderr, "answer field: %s\nanswer: ", what);
  for (const char c : answer) std::fprintf(stderr, "%02X ", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Blanks skipped; a quoted field runs to the next quote or the end, and only blanks may
// follow it; a plain field runs to the end, may hold no comma, and loses its trailing spaces.
std::optional<std::string> Reference(std::string_view answer) {
  std::size_t i = 0;
  while (i < answer.size() && IsBlank(answer[i])) ++i;
  std::string field;
  if (i < answer.size() && answer[i] == '"') {
    for (++i; i < answer.size() && answer[i] != '"'; ++i) field.push_back(answer[i]);
    if (i == answer.size()) return field;
    for (++i; i < answer.size(); ++i) {
      if (!IsBlank(answer[i])) return std::nullopt;
    }
    return field;
  }
  for (; i < answer.size(); ++i) {
    if (answer[i] == ',') return std::nullopt;
    field.push_back(answer[i]);
  }
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string_view> field = purgolix::io::ParseAnswerField(answer);
  const std::optional<std::string> expected = Reference(answer);
  if (field.has_value() != expected.has_value()) Fail("accepted where refused, or back", answer);
  if (!field) return 0;
  if (*field != *expected) Fail("a different field", answer);
  // A view into the answer, never into storage of the parser's own.
  const char* begin = answer.data();
  const char* end = begin + answer.size();
  if (!field->empty() && (field->data() < begin || field->data() + field->size() > end)) {
    Fail("the field does not lie inside the answer", answer);
  }
  return 0;
}
