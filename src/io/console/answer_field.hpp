// The one text field of a typed answer: leading blanks skipped, a quoted field taken as it
// stands, an unquoted one cut at a comma and trimmed of trailing spaces.
#pragma once

#include <optional>
#include <string_view>

namespace purgolix::io {

// The field of `answer` (a view into it), or nothing when the answer does not form exactly
// one field: a comma after an unquoted field, or anything but blanks after a closing quote.
std::optional<std::string_view> ParseAnswerField(std::string_view answer);

}  // namespace purgolix::io
