// Many words looked for case-blind in one pass over a text by their first bytes: every
// word's first `key_length` bytes (2 to 4, at most the shortest word's length) are its key,
// and at each position of the text the key found there picks the few words to compare
// whole. A filter of one bit a hash rejects most positions at once. The search tells the
// earliest-added word that occurs, as MultiWordSearch does. Bytes compare with the letters
// a to z folded to A to Z, in the words and the text alike.
//
// The work at a position is bounded by the words a key may hold: Add refuses a word that
// would give its key more than kMostWordsPerKey words or more than kMostBytesPerKey bytes
// past the keys, and the caller then searches with the automaton instead. So a text costs
// a bounded number of steps a byte whatever it holds, and making the search costs a few
// steps a word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace purgolix::screening {

class PrefixKeySearch {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;
  static constexpr std::size_t kShortestKey = 2;
  static constexpr std::size_t kLongestKey = 4;
  static constexpr std::size_t kMostWordsPerKey = 8;
  static constexpr std::size_t kMostBytesPerKey = 64;

  // `key_length` from kShortestKey to kLongestKey; `most_words` bounds the words to come.
  PrefixKeySearch(std::size_t key_length, std::size_t most_words);
  // Adds the next word, numbered from 0 in the order added; false, adding nothing, when the
  // word is shorter than the key or its key is full. Not after Prepare. The word's bytes
  // are read where they lie, by every search: they must outlive the searches.
  bool Add(std::string_view word);
  // Puts each key's words together, in the order added; call once, before the searches.
  void Prepare();
  // The number of the earliest-added word that occurs in `text`, kNone when none does.
  std::size_t FirstOccurring(std::string_view text) const;

 private:
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t first = 0;  // after Prepare: the key's first entry
    std::uint16_t words = 0;  // 0: a free slot
    std::uint16_t bytes = 0;  // the key's words' bytes past the key
  };
  // One word in its key's run of entries: its bytes, as added, and its number.
  struct Entry {
    const char* bytes;
    std::uint32_t length;
    std::uint32_t word;
  };

  std::uint32_t KeyAt(const std::uint8_t* bytes) const;
  std::uint32_t KeyOf(std::string_view word) const;
  std::uint32_t Hash(std::uint32_t key) const { return key * 0x9E3779B1u; }
  Slot& SlotFor(std::uint32_t key);
  const Slot* FindSlot(std::uint32_t key, std::uint32_t hash) const;
  bool Filtered(std::uint32_t hash) const;
  std::uint32_t EarliestAt(const Slot& slot, const std::uint8_t* at, std::size_t left,
                           std::uint32_t earliest) const;

  std::size_t key_length_;
  std::size_t most_words_;
  std::uint32_t key_mask_;
  std::uint32_t slot_shift_;    // 32 minus the slot table's bits
  std::uint32_t filter_shift_;  // 32 minus the filter's bits
  std::vector<Slot> slots_;     // open addressing, at most two thirds full
  std::vector<std::uint64_t> filter_;
  std::vector<Entry> added_;            // by word
  std::vector<std::uint32_t> slot_of_;  // by word: its key's slot
  std::unique_ptr<Entry[]> entries_;    // after Prepare: by key, each key's words in order
};

}  // namespace purgolix::screening
