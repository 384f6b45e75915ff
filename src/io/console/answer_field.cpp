#include "io/console/answer_field.hpp"

namespace purgolix::io {
namespace {

// Line feed counts as a blank although the editor never stores one: the rule is the
// field reader's, not the editor's.
constexpr std::string_view kBlanks = " \t\n";

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  const std::size_t next = text.find_first_not_of(kBlanks, from);
  return next == std::string_view::npos ? text.size() : next;
}

std::optional<std::string_view> QuotedField(std::string_view answer, std::size_t open) {
  const std::size_t close = answer.find('"', open + 1);
  if (close == std::string_view::npos) return answer.substr(open + 1);  // runs to the end
  if (SkipBlanks(answer, close + 1) != answer.size()) return std::nullopt;
  return answer.substr(open + 1, close - open - 1);
}

std::optional<std::string_view> PlainField(std::string_view answer, std::size_t start) {
  if (answer.find(',', start) != std::string_view::npos) return std::nullopt;
  std::string_view field = answer.substr(start);
  const std::size_t last = field.find_last_not_of(' ');
  return field.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

std::optional<std::string_view> ParseAnswerField(std::string_view answer) {
  const std::size_t start = SkipBlanks(answer, 0);
  if (start < answer.size() && answer[start] == '"') return QuotedField(answer, start);
  return PlainField(answer, start);
}

}  // namespace purgolix::io
