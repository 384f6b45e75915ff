// The bad-word search and the scan text's growth as the system defines them, written the
// slow, literal way: for each word in list order, a folded copy of the word and of the whole
// scan text, then every start position tried in turn; for each line, the joins built whole.
// Only the tests use them, as the reference the fast paths are held to.
#pragma once

#include <string_view>

#include "io/memory_pool.hpp"
#include "io/text.hpp"
#include "screening/run_state.hpp"

namespace purgolix::testing {

// One word: sets state.found when it occurs; the scan text is left folded.
void PlainSearch(screening::RunState& state, io::MemoryPool& pool, const io::Text& word);

// The words in list order, up to the first found.
void PlainSearchWordList(screening::RunState& state, io::MemoryPool& pool);

// One line and its space joined to the scan text.
void PlainAppendLine(screening::RunState& state, io::MemoryPool& pool, std::string_view line);

}  // namespace purgolix::testing
