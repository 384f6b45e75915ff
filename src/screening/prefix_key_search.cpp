#include "screening/prefix_key_search.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "io/text.hpp"

namespace purgolix::screening {
namespace {

constexpr std::size_t kFewestSlots = 16;
constexpr std::uint32_t kFilterBitsPerSlot = 4;  // sixteen bits of filter a slot
constexpr std::uint32_t kNoWord = UINT32_MAX;

// Eight bytes folded at once: a byte's high bit marks the letters a to z (below 0x80, at
// least 'a', at most 'z'), and that bit moved down to 0x20 turns the letter to capital.
std::uint64_t FoldEight(std::uint64_t bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t low7 = bytes & ~kHigh;
  const std::uint64_t at_least_a = low7 + (0x80 - 'a') * kOnes;
  const std::uint64_t past_z = low7 + (0x7F - 'z') * kOnes;
  const std::uint64_t letters = at_least_a & ~past_z & ~bytes & kHigh;
  return bytes ^ (letters >> 2);
}

// `text` folded into `to`, which has room for it.
void FoldInto(std::string_view text, std::uint8_t* to) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, text.data() + i, 8);
    eight = FoldEight(eight);
    std::memcpy(to + i, &eight, 8);
  }
  for (; i < text.size(); ++i) to[i] = io::FoldByte(static_cast<std::uint8_t>(text[i]));
}

}  // namespace

PrefixKeySearch::PrefixKeySearch(std::size_t key_length, std::size_t most_words)
    : key_length_(key_length),
      most_words_(most_words),
      key_mask_(key_length == 4 ? UINT32_MAX : (std::uint32_t{1} << (8 * key_length)) - 1) {
  const std::size_t slots = std::bit_ceil(std::max(most_words + most_words / 2, kFewestSlots));
  const auto bits = static_cast<std::uint32_t>(std::countr_zero(slots));
  slot_shift_ = 32 - bits;
  filter_shift_ = slot_shift_ - kFilterBitsPerSlot;
  slots_.resize(slots);
  filter_.resize((slots << kFilterBitsPerSlot) / 64);
  added_.reserve(most_words);
  slot_of_.reserve(most_words);
}

// The key of the mapped bytes at `bytes`, which must have kLongestKey bytes readable.
std::uint32_t PrefixKeySearch::KeyAt(const std::uint8_t* bytes) const {
  // The compiler makes one load of these on a little-endian host.
  const std::uint32_t key = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                            std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return key & key_mask_;
}

// The folded key of a word at least as long as the key.
std::uint32_t PrefixKeySearch::KeyOf(std::string_view word) const {
  std::array<std::uint8_t, kLongestKey> head{};
  if (word.size() >= head.size()) {
    std::memcpy(head.data(), word.data(), head.size());
  } else {
    std::copy_n(word.data(), key_length_, head.begin());
  }
  std::uint64_t eight = 0;
  std::memcpy(&eight, head.data(), head.size());
  eight = FoldEight(eight);
  std::memcpy(head.data(), &eight, head.size());
  return KeyAt(head.data());
}

PrefixKeySearch::Slot& PrefixKeySearch::SlotFor(std::uint32_t key) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Hash(key) >> slot_shift_;
  while (slots_[at].words != 0 && slots_[at].key != key) at = (at + 1) & mask;
  return slots_[at];
}

const PrefixKeySearch::Slot* PrefixKeySearch::FindSlot(std::uint32_t key,
                                                       std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash >> slot_shift_;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.words == 0) return nullptr;
    if (slot.key == key) return &slot;
  }
}

bool PrefixKeySearch::Filtered(std::uint32_t hash) const {
  const std::uint32_t bit = hash >> filter_shift_;
  return ((filter_[bit / 64] >> (bit % 64)) & 1u) == 0;
}

bool PrefixKeySearch::Add(std::string_view word) {
  if (word.size() < key_length_ || added_.size() == most_words_) return false;
  const std::uint32_t key = KeyOf(word);
  Slot& slot = SlotFor(key);
  const std::size_t bytes = slot.bytes + word.size() - key_length_;
  if (slot.words == kMostWordsPerKey || bytes > kMostBytesPerKey) return false;
  slot =
      Slot{key, 0, static_cast<std::uint16_t>(slot.words + 1), static_cast<std::uint16_t>(bytes)};
  const std::uint32_t bit = Hash(key) >> filter_shift_;
  filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  slot_of_.push_back(static_cast<std::uint32_t>(&slot - slots_.data()));
  added_.push_back(Entry{word.data(), static_cast<std::uint32_t>(word.size()),
                         static_cast<std::uint32_t>(added_.size())});
  return true;
}

// A counting sort of the words by slot: each key's words in one run, in the order added.
// Each slot's `first` is first put past its run, then the words go in from the last.
void PrefixKeySearch::Prepare() {
  std::uint32_t end = 0;
  for (Slot& slot : slots_) {
    end += slot.words;
    slot.first = end;
  }
  entries_ = std::make_unique_for_overwrite<Entry[]>(added_.size());  // each written once
  for (std::size_t w = added_.size(); w-- > 0;) {
    entries_[--slots_[slot_of_[w]].first] = added_[w];
  }
}

// The earliest of the slot's words that lies at `at` (with `left` bytes from there to the
// end), if it comes before `earliest`; else `earliest`. The key is known to match.
std::uint32_t PrefixKeySearch::EarliestAt(const Slot& slot, const std::uint8_t* at,
                                          std::size_t left, std::uint32_t earliest) const {
  const auto same = [](char word_byte, std::uint8_t text_byte) {
    return io::FoldByte(static_cast<std::uint8_t>(word_byte)) == text_byte;
  };
  for (std::size_t i = slot.first; i < slot.first + slot.words; ++i) {
    const Entry& entry = entries_[i];
    if (entry.word >= earliest) break;
    if (entry.length > left) continue;
    const char* const rest = entry.bytes + key_length_;
    if (std::equal(rest, entry.bytes + entry.length, at + key_length_, same)) return entry.word;
  }
  return earliest;
}

std::size_t PrefixKeySearch::FirstOccurring(std::string_view text) const {
  if (text.size() < key_length_) return kNone;
  // The folded text, with room to read a whole key at every position.
  const auto folded = std::make_unique_for_overwrite<std::uint8_t[]>(text.size() + kLongestKey);
  FoldInto(text, folded.get());
  std::fill_n(folded.get() + text.size(), kLongestKey, 0);
  const std::uint8_t* const mapped = folded.get();
  std::uint32_t earliest = kNoWord;
  const std::size_t last = text.size() - key_length_;
  for (std::size_t i = 0; i <= last; ++i) {
    const std::uint32_t key = KeyAt(mapped + i);
    const std::uint32_t hash = Hash(key);
    if (Filtered(hash)) continue;
    const Slot* const slot = FindSlot(key, hash);
    if (slot == nullptr) continue;
    earliest = EarliestAt(*slot, mapped + i, text.size() - i, earliest);
    if (earliest == 0) break;  // nothing comes earlier than the first word
  }
  return earliest == kNoWord ? kNone : earliest;
}

}  // namespace purgolix::screening
