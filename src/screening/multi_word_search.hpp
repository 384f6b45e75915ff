// Many words looked for in one pass over a text (an Aho-Corasick automaton): the words are
// added in order, the automaton is made once, and a search tells the earliest-added word
// that occurs anywhere in the text. Bytes compare after a byte map given at the start (a
// case fold, say), applied to the words and the text alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace purgolix::screening {

class MultiWordSearch {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;
  using ByteMap = std::array<std::uint8_t, 256>;

  // `expected_bytes`, the words' length together, only saves the growing of the trie.
  explicit MultiWordSearch(const ByteMap& byte_map, std::size_t expected_bytes = 0);
  // Adds the next word; words are numbered from 0 in the order added.
  void Add(std::string_view word);
  // Makes the automaton of the words added so far; call once, before the searches.
  void Prepare();
  // The number of the earliest-added word that occurs in `text`, kNone when none does.
  // The empty word occurs in every text that is not empty.
  std::size_t FirstOccurring(std::string_view text) const;

 private:
  using Node = std::uint32_t;

  Node Child(Node node, std::uint8_t byte) const;
  Node NewChild(Node node, std::uint8_t byte);
  void NewClass(std::uint8_t mapped);
  Node Step(Node node, std::uint8_t byte) const;
  Node FailureOf(Node parent, std::uint8_t byte) const;
  void FillRow(Node node);
  std::size_t SearchByLinks(std::string_view text) const;
  std::size_t SearchByTable(std::string_view text) const;

  // A node of the trie. Its children are a list through next_sibling; the root's are also
  // in root_child_ by byte.
  struct NodeData {
    Node first_child;
    Node next_sibling;
    Node failure;          // the longest proper suffix that is also a node
    std::uint8_t byte;     // on the edge from the parent
    std::size_t earliest;  // the earliest word ending here or at a suffix
  };
  std::vector<NodeData> nodes_;
  std::array<Node, 256> root_child_{};
  std::size_t words_ = 0;

  ByteMap map_;
  // When small enough, every step precomputed: table_[node * classes_ + class]. Each mapped
  // byte of the words has a class of its own; the text's bytes take their mapped byte's
  // class, class 0 when it occurs in no word.
  std::array<std::uint16_t, 256> mapped_class_{};
  std::array<std::uint16_t, 256> class_of_{};
  std::size_t classes_ = 1;
  std::unique_ptr<Node[]> table_;
};

}  // namespace purgolix::screening
