#include "screening/word_search.hpp"

namespace purgolix::screening {

void Search(RunState& state, io::Runtime& runtime, const io::Text& word) {
  std::string folded_word = word.bytes();
  io::FoldInPlace(folded_word);
  const io::Text held_word(runtime.pool, std::move(folded_word));
  // Folding makes a copy of the whole scan text while the text itself is still held.
  std::string folded_scan = state.scan_text.bytes();
  io::FoldInPlace(folded_scan);
  state.scan_text = io::Text(runtime.pool, std::move(folded_scan));
  if (state.scan_text.view().find(held_word.view()) != std::string_view::npos) {
    state.found = true;
  }
}

}  // namespace purgolix::screening
