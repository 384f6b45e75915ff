// Many words looked for in one pass over a text (an Aho-Corasick automaton): the words are
// added in order, the automaton is made once, and a search tells the earliest-added word
// that occurs anywhere in the text. Bytes compare after a byte map given at the start (a
// case fold, say), applied to the words and the text alike.
//
// The trie's edges live in one hash table keyed by node and byte, so that finding a child
// costs the same however many siblings it has. The shallowest nodes, as many as a table
// linear in the words' length holds, also get a row of every step precomputed; a step from
// a deeper node looks for a child and otherwise follows the failure links up to a node with
// a row. Making the automaton and searching are both linear in the words' bytes and the
// text's, whatever bytes they hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace purgolix::screening {

class MultiWordSearch {
 public:
  static constexpr std::size_t kNone = SIZE_MAX;
  using ByteMap = std::array<std::uint8_t, 256>;

  // `expected_bytes`, the words' length together, only saves the growing of the tables.
  explicit MultiWordSearch(const ByteMap& byte_map, std::size_t expected_bytes = 0);
  // Adds the next word; words are numbered from 0 in the order added. Fails with
  // std::length_error past 2^24 nodes (16 MiB of words).
  void Add(std::string_view word);
  // Makes the automaton of the words added so far; call once, before the searches.
  void Prepare();
  // The number of the earliest-added word that occurs in `text`, kNone when none does.
  // The empty word occurs in every text that is not empty.
  std::size_t FirstOccurring(std::string_view text) const;

 private:
  using Node = std::uint32_t;
  using Word = std::uint32_t;

  // One edge of the trie, below the root: key (parent << 8 | mapped byte) to child. A key
  // of 0 marks a free slot; the root's edges are in root_child_.
  struct Edge {
    std::uint32_t key;
    Node child;
  };
  // What a search step reads of a node. A bit (byte % 64) of child_bits is set when the node
  // may have a child on that byte, so most steps that find no child skip the edge table.
  struct NodeData {
    std::uint64_t child_bits = 0;
    Node failure = 0;                // the longest proper suffix that is also a node
    Word earliest = UINT32_MAX;      // the earliest word ending here or at a suffix
    std::uint32_t row = UINT32_MAX;  // its row of steps, if it has one
  };
  // Where a node hangs in the trie, for making the failure links.
  struct Origin {
    Node parent;
    std::uint32_t depth;
    std::uint8_t byte;  // on the edge from the parent
  };

  Node Child(Node node, std::uint8_t byte) const;
  Node NewChild(Node node, std::uint8_t byte);
  void PutEdge(std::uint32_t key, Node child);
  void GrowEdges();
  void NewClass(std::uint8_t mapped);
  Node Step(Node node, std::uint8_t byte) const;
  Node StepByLinks(Node node, std::uint8_t byte) const;
  std::vector<Node> BreadthFirst() const;
  void GiveRows(const std::vector<Node>& order);
  void LinkLevel(std::span<const Node> level);

  // By node number; the root is node 0, also "no node", as it is nobody's child.
  std::vector<NodeData> nodes_;
  std::vector<Origin> origins_;
  std::array<Node, 256> root_child_{};
  struct FreeEdges {
    void operator()(Edge* edges) const { std::free(edges); }
  };
  using EdgeTable = std::unique_ptr<Edge[], FreeEdges>;
  static EdgeTable ZeroedEdges(std::size_t slots);

  EdgeTable edges_;  // open addressing, a power of two long, at most half full
  std::size_t edge_slots_ = 0;
  std::size_t edge_count_ = 0;
  std::uint32_t edge_shift_ = 0;  // 32 minus the table's bits
  Word words_ = 0;
  ByteMap map_;
  // The rows: table_[row * classes_ + class]. Each mapped byte of the words has a class of
  // its own; any other byte is class 0.
  std::array<std::uint16_t, 256> mapped_class_{};
  std::size_t classes_ = 1;
  std::unique_ptr<Node[]> table_;
};

}  // namespace purgolix::screening
