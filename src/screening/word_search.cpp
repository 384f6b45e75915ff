#include "screening/word_search.hpp"

#include <algorithm>
#include <optional>

#include "screening/multi_word_search.hpp"
#include "screening/prefix_key_search.hpp"

namespace purgolix::screening {
namespace {

constexpr MultiWordSearch::ByteMap kFolded = [] {
  MultiWordSearch::ByteMap folded{};
  for (std::size_t b = 0; b < folded.size(); ++b) {
    folded[b] = io::FoldByte(static_cast<std::uint8_t>(b));
  }
  return folded;
}();

static_assert(MultiWordSearch::kNone == PrefixKeySearch::kNone);

// The search by the words' first bytes, when every word is long enough for a key and no key
// is shared by too many words; empty when the list does not suit it.
std::optional<std::size_t> FirstOccurringByKeys(const std::vector<io::Text>& words,
                                                std::string_view scan_text) {
  std::size_t shortest = SIZE_MAX;
  for (const io::Text& word : words) shortest = std::min(shortest, word.size());
  if (words.empty() || shortest < PrefixKeySearch::kShortestKey) return std::nullopt;
  PrefixKeySearch search(std::min(shortest, PrefixKeySearch::kLongestKey), words.size());
  for (const io::Text& word : words) {
    if (!search.Add(word.view())) return std::nullopt;
  }
  search.Prepare();
  return search.FirstOccurring(scan_text);
}

// The number of the first word in list order that occurs in the scan text, case-blind: by
// the words' keys when the list suits that, else by the automaton, which suits any list.
std::size_t FirstOccurring(const std::vector<io::Text>& words, std::string_view scan_text) {
  if (const auto first = FirstOccurringByKeys(words, scan_text)) return *first;
  std::size_t bytes = 0;
  for (const io::Text& word : words) bytes += word.size();
  MultiWordSearch search(kFolded, bytes);
  for (const io::Text& word : words) search.Add(word.view());
  search.Prepare();
  return search.FirstOccurring(scan_text);
}

// What one word's search holds at once beside everything else: the folded word, then the
// folded copy of the scan text; both go again when the word is done. Only a charge that
// finds no room leaves a trace, so the charges are made only when they cannot both fit.
void ChargeOneSearch(io::MemoryPool& pool, std::size_t word_length, std::size_t scan_length) {
  using io::MemoryPool;
  if (MemoryPool::TextCost(word_length) + MemoryPool::TextCost(scan_length) <= pool.free()) {
    return;
  }
  const io::PoolCharge word = pool.ChargeText(word_length);
  const io::PoolCharge scan = pool.ChargeText(scan_length);
}

}  // namespace

void SearchWordList(RunState& state, io::Runtime& runtime) {
  const std::vector<io::Text>& words = state.bad_word_list;
  const std::size_t first = FirstOccurring(words, state.scan_text.view());
  // Every word up to the one found is searched; with none found, every word.
  const std::size_t searched = first == MultiWordSearch::kNone ? words.size() : first + 1;
  // The pool does not change between the words: when the longest word's copies fit, all do.
  std::size_t longest = 0;
  for (std::size_t i = 0; i < searched; ++i) longest = std::max(longest, words[i].size());
  if (io::MemoryPool::TextCost(longest) + io::MemoryPool::TextCost(state.scan_text.size()) >
      runtime.pool.free()) {
    for (std::size_t i = 0; i < searched; ++i) {
      ChargeOneSearch(runtime.pool, words[i].size(), state.scan_text.size());
    }
  }
  if (first != MultiWordSearch::kNone) {
    state.found = true;
    state.found_word = first;
  }
}

}  // namespace purgolix::screening
