#include "screening/word_search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

std::string_view View(const io::Text& word) { return word.view(); }
std::string_view View(std::string_view word) { return word; }

// The search by the words' first bytes, when every word is long enough for a key and no key
// is shared by too many words; empty when the list does not suit it.
template <typename Words>
std::optional<std::size_t> FirstOccurringByKeys(const Words& words, std::string_view scan_text) {
  std::size_t shortest = SIZE_MAX;
  for (const auto& word : words) shortest = std::min(shortest, View(word).size());
  if (words.empty() || shortest < PrefixKeySearch::kShortestKey) return std::nullopt;
  PrefixKeySearch search(std::min(shortest, PrefixKeySearch::kLongestKey), words.size());
  for (const auto& word : words) {
    if (!search.Add(View(word))) return std::nullopt;
  }
  search.Prepare();
  return search.FirstOccurring(scan_text);
}

// By the words' keys when the list suits that, else by the automaton, which suits any list:
// the whole list, or views of some of its words.
template <typename Words>
std::size_t FirstOccurringOfAny(const Words& words, std::string_view scan_text) {
  if (const auto first = FirstOccurringByKeys(words, scan_text)) return *first;
  std::size_t bytes = 0;
  for (const auto& word : words) bytes += View(word).size();
  MultiWordSearch search(kFolded, bytes);
  for (const auto& word : words) search.Add(View(word));
  search.Prepare();
  return search.FirstOccurring(scan_text);
}

// The earliest list number of any one-byte word that occurs in the scan text: a table gives
// each folded byte the number of its earliest one-byte word.
std::size_t FirstOneByteWord(const std::vector<io::Text>& words, std::string_view scan_text) {
  constexpr auto kNoWord = static_cast<std::uint32_t>(UINT32_MAX);
  std::array<std::uint32_t, 256> earliest;
  earliest.fill(kNoWord);
  for (std::size_t i = words.size(); i-- > 0;) {
    if (words[i].size() == 1) {
      earliest[kFolded[static_cast<std::uint8_t>(words[i].view()[0])]] =
          static_cast<std::uint32_t>(i);
    }
  }
  std::uint32_t first = kNoWord;
  for (const char c : scan_text) {
    first = std::min(first, earliest[kFolded[static_cast<std::uint8_t>(c)]]);
  }
  return first == kNoWord ? MultiWordSearch::kNone : first;
}

// The number of the first word in list order that occurs in the scan text, case-blind. The
// one-byte words are found by their table; then only the other words before the one found
// can come first, and they go to the searches above, numbered anew in list order.
std::size_t FirstOccurring(const std::vector<io::Text>& words, std::string_view scan_text) {
  const bool one_byte_words =
      std::ranges::any_of(words, [](const io::Text& word) { return word.size() == 1; });
  if (!one_byte_words) return FirstOccurringOfAny(words, scan_text);
  const std::size_t first_one_byte = FirstOneByteWord(words, scan_text);
  const std::size_t before = std::min(first_one_byte, words.size());
  std::vector<std::string_view> others;
  std::vector<std::size_t> number;  // of each of the others in the list
  for (std::size_t i = 0; i < before; ++i) {
    if (words[i].size() == 1) continue;
    others.push_back(words[i].view());
    number.push_back(i);
  }
  if (others.empty()) return first_one_byte;
  const std::size_t first_other = FirstOccurringOfAny(others, scan_text);
  return first_other == MultiWordSearch::kNone ? first_one_byte : number[first_other];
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
