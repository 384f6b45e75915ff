#include "screening/multi_word_search.hpp"

#include <algorithm>

namespace purgolix::screening {
namespace {

constexpr std::uint32_t kRoot = 0;  // also "no node": the root is nobody's child
// Beyond this many entries (4 MiB) the steps follow the failure links instead of a table.
constexpr std::size_t kMostTableEntries = std::size_t{1} << 20;

}  // namespace

MultiWordSearch::MultiWordSearch(const ByteMap& byte_map, std::size_t expected_bytes)
    : map_(byte_map) {
  nodes_.reserve(expected_bytes + 1);
  nodes_.push_back({kRoot, kRoot, kRoot, 0, kNone});
}

MultiWordSearch::Node MultiWordSearch::Child(Node node, std::uint8_t byte) const {
  if (node == kRoot) return root_child_[byte];
  for (Node child = nodes_[node].first_child; child != kRoot; child = nodes_[child].next_sibling) {
    if (nodes_[child].byte == byte) return child;
  }
  return kRoot;
}

MultiWordSearch::Node MultiWordSearch::NewChild(Node node, std::uint8_t byte) {
  const auto child = static_cast<Node>(nodes_.size());
  nodes_.push_back({kRoot, nodes_[node].first_child, kRoot, byte, kNone});
  nodes_[node].first_child = child;
  if (node == kRoot) root_child_[byte] = child;
  if (mapped_class_[byte] == 0) NewClass(byte);
  return child;
}

// Every byte that maps to this one joins its class.
void MultiWordSearch::NewClass(std::uint8_t mapped) {
  const auto number = static_cast<std::uint16_t>(classes_++);
  mapped_class_[mapped] = number;
  for (std::size_t b = 0; b < map_.size(); ++b) {
    if (map_[b] == mapped) class_of_[b] = number;
  }
}

void MultiWordSearch::Add(std::string_view word) {
  Node node = kRoot;
  for (const char c : word) {
    const std::uint8_t byte = map_[static_cast<std::uint8_t>(c)];
    const Node child = Child(node, byte);
    node = child != kRoot ? child : NewChild(node, byte);
  }
  nodes_[node].earliest = std::min(nodes_[node].earliest, words_++);
}

MultiWordSearch::Node MultiWordSearch::Step(Node node, std::uint8_t byte) const {
  for (; node != kRoot; node = nodes_[node].failure) {
    const Node child = Child(node, byte);
    if (child != kRoot) return child;
  }
  return root_child_[byte];
}

MultiWordSearch::Node MultiWordSearch::FailureOf(Node parent, std::uint8_t byte) const {
  if (parent == kRoot) return kRoot;
  const Node from = nodes_[parent].failure;
  return table_ == nullptr ? Step(from, byte) : table_[from * classes_ + mapped_class_[byte]];
}

// A node's row of steps is its failure link's row with its own children put in.
void MultiWordSearch::FillRow(Node node) {
  Node* const row = &table_[node * classes_];
  if (node == kRoot) {
    std::fill(row, row + classes_, kRoot);
  } else {
    const Node* const from = &table_[nodes_[node].failure * classes_];
    std::copy(from, from + classes_, row);
  }
  for (Node child = nodes_[node].first_child; child != kRoot; child = nodes_[child].next_sibling) {
    row[mapped_class_[nodes_[child].byte]] = child;
  }
}

// Breadth first, so that a node's failure link, the earliest word there and its row are
// final before its children need them.
void MultiWordSearch::Prepare() {
  if (nodes_.size() * classes_ <= kMostTableEntries) {
    table_ = std::make_unique_for_overwrite<Node[]>(nodes_.size() * classes_);
  }
  std::vector<Node> order{kRoot};
  order.reserve(nodes_.size());
  for (std::size_t next = 0; next < order.size(); ++next) {
    const Node node = order[next];
    if (table_ != nullptr) FillRow(node);
    for (Node child = nodes_[node].first_child; child != kRoot;
         child = nodes_[child].next_sibling) {
      NodeData& data = nodes_[child];
      data.failure = FailureOf(node, data.byte);
      data.earliest = std::min(data.earliest, nodes_[data.failure].earliest);
      order.push_back(child);
    }
  }
}

std::size_t MultiWordSearch::SearchByTable(std::string_view text) const {
  std::size_t earliest = kNone;
  Node node = kRoot;
  for (const char c : text) {
    node = table_[node * classes_ + class_of_[static_cast<std::uint8_t>(c)]];
    earliest = std::min(earliest, nodes_[node].earliest);
    if (earliest == 0) break;  // nothing comes earlier than the first word
  }
  return earliest;
}

std::size_t MultiWordSearch::SearchByLinks(std::string_view text) const {
  std::size_t earliest = kNone;
  Node node = kRoot;
  for (const char c : text) {
    node = Step(node, map_[static_cast<std::uint8_t>(c)]);
    earliest = std::min(earliest, nodes_[node].earliest);
    if (earliest == 0) break;
  }
  return earliest;
}

std::size_t MultiWordSearch::FirstOccurring(std::string_view text) const {
  return table_ == nullptr ? SearchByLinks(text) : SearchByTable(text);
}

}  // namespace purgolix::screening
