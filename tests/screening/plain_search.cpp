/*
 * Bad-word matching and line joining on the caller's RunState, with each new io::Text built in the
 * caller's pool.
 */
#include "screening/plain_search.hpp"

#include <string>

namespace purgolix::testing {
namespace {

std::string Folded(std::string_view bytes) {
  std::string folded(bytes);
  io::FoldInPlace(folded);
  return folded;
}

// The piece of `text` at start position j (from 1), `length` bytes long, shorter near the
// end and empty past it.
std::string_view Piece(std::string_view text, std::size_t j, std::size_t length) {
  // substr throws for a start beyond size(); a start equal to size() gives an empty piece.
  return j - 1 <= text.size() ? text.substr(j - 1, length) : std::string_view();
}

}  // namespace

void PlainSearch(screening::RunState& state, io::MemoryPool& pool, const io::Text& word) {
  const io::Text folded_word(pool, Folded(word.view()));
  state.scan_text = io::Text(pool, Folded(state.scan_text.view()));
  const std::string_view scan = state.scan_text.view();
  // An empty word matches at j = 1 unless the scan text is empty too: the bound is then 0 and
  // nothing is tried.
  for (std::size_t j = 1; j <= scan.size() + folded_word.size(); ++j) {
    if (Piece(scan, j, folded_word.size()) == folded_word.view()) {
      state.found = true;
      return;
    }
  }
}

void PlainSearchWordList(screening::RunState& state, io::MemoryPool& pool) {
  for (const io::Text& word : state.bad_word_list) {
    PlainSearch(state, pool, word);
    // Nothing here clears found, so if it is already set on entry, the search stops after the
    // first word.
    if (state.found) return;
  }
}

void PlainAppendLine(screening::RunState& state, io::MemoryPool& pool, std::string_view line) {
  // The old scan text and with_line both still hold their room while the second join is built.
  const io::Text with_line = io::Join(pool, state.scan_text.view(), line);
  state.scan_text = io::Join(pool, with_line.view(), " ");
}

}  // namespace purgolix::testing
