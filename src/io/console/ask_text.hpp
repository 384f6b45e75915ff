// The prompted answer: a prompt, one edited answer, parsed as one text field.
#pragma once

#include <source_location>
#include <string_view>

#include "io/console/console.hpp"
#include "io/memory_pool.hpp"
#include "io/runtime.hpp"
#include "io/text.hpp"

namespace purgolix::io {

// Returns an acceptable answer after as many "Redo from start" refusals as it takes.
// Ctrl-C / Ctrl-Break throws BreakRequested; a redirected input that ends raises 62 at the
// caller's line.
Text AskText(Runtime& runtime, std::string_view prompt,
             std::source_location site = std::source_location::current());

// The same with only what it uses: the field is stored in `pool`.
Text AskText(MemoryPool& pool, Console& console, std::string_view prompt,
             std::source_location site = std::source_location::current());

}  // namespace purgolix::io
