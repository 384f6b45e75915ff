#include "screening/multi_word_search.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace purgolix::screening {
namespace {

constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kNoWord = UINT32_MAX;
constexpr std::uint32_t kNoRow = UINT32_MAX;
constexpr std::size_t kMostNodes = std::size_t{1} << 24;  // a node and a byte in 32 bits
constexpr std::size_t kFewestEdgeSlots = 16;
// The rows' room: this many steps a node, or this many in all when that is more (256 KiB).
constexpr std::size_t kRowStepsPerNode = 8;
constexpr std::size_t kFewestRowSteps = std::size_t{1} << 16;

std::uint32_t EdgeKey(std::uint32_t node, std::uint8_t byte) { return node << 8 | byte; }
std::uint64_t ChildBit(std::uint8_t byte) { return std::uint64_t{1} << (byte % 64); }
// Fibonacci hashing: the product's high bits, as many as the table's.
std::size_t FirstSlot(std::uint32_t key, std::uint32_t shift) {
  return (key * 0x9E3779B1u) >> shift;
}

}  // namespace

// The system's zero-filled memory: a large block comes as fresh pages that need no clearing.
MultiWordSearch::EdgeTable MultiWordSearch::ZeroedEdges(std::size_t slots) {
  auto* const edges = static_cast<Edge*>(std::calloc(slots, sizeof(Edge)));
  if (edges == nullptr) throw std::bad_alloc();
  return EdgeTable(edges);
}

MultiWordSearch::MultiWordSearch(const ByteMap& byte_map, std::size_t expected_bytes)
    : map_(byte_map) {
  const std::size_t nodes = std::min(expected_bytes, kMostNodes) + 1;
  nodes_.reserve(nodes);
  origins_.reserve(nodes);
  nodes_.emplace_back();
  origins_.push_back({kRoot, 0, 0});
  edge_slots_ = std::bit_ceil(std::max(2 * nodes, kFewestEdgeSlots));
  edges_ = ZeroedEdges(edge_slots_);
  edge_shift_ = static_cast<std::uint32_t>(32 - std::countr_zero(edge_slots_));
}

MultiWordSearch::Node MultiWordSearch::Child(Node node, std::uint8_t byte) const {
  if (node == kRoot) return root_child_[byte];
  if ((nodes_[node].child_bits & ChildBit(byte)) == 0) return kRoot;
  const std::uint32_t key = EdgeKey(node, byte);
  const std::size_t mask = edge_slots_ - 1;
  for (std::size_t slot = FirstSlot(key, edge_shift_);; slot = (slot + 1) & mask) {
    const Edge& edge = edges_[slot];
    if (edge.key == key) return edge.child;
    if (edge.key == 0) return kRoot;
  }
}

void MultiWordSearch::PutEdge(std::uint32_t key, Node child) {
  const std::size_t mask = edge_slots_ - 1;
  std::size_t slot = FirstSlot(key, edge_shift_);
  while (edges_[slot].key != 0) slot = (slot + 1) & mask;
  edges_[slot] = Edge{key, child};
}

void MultiWordSearch::GrowEdges() {
  const EdgeTable old = std::exchange(edges_, ZeroedEdges(2 * edge_slots_));
  const std::span<const Edge> old_edges(old.get(), edge_slots_);
  edge_slots_ *= 2;
  --edge_shift_;
  for (const Edge& edge : old_edges) {
    if (edge.key != 0) PutEdge(edge.key, edge.child);
  }
}

MultiWordSearch::Node MultiWordSearch::NewChild(Node node, std::uint8_t byte) {
  if (nodes_.size() == kMostNodes) throw std::length_error("MultiWordSearch: too many nodes");
  const auto child = static_cast<Node>(nodes_.size());
  nodes_.emplace_back();
  origins_.push_back({node, origins_[node].depth + 1, byte});
  if (mapped_class_[byte] == 0) NewClass(byte);
  if (node == kRoot) {
    root_child_[byte] = child;
  } else {
    if (2 * (edge_count_ + 1) > edge_slots_) GrowEdges();
    PutEdge(EdgeKey(node, byte), child);
    ++edge_count_;
    nodes_[node].child_bits |= ChildBit(byte);
  }
  return child;
}

void MultiWordSearch::NewClass(std::uint8_t mapped) {
  mapped_class_[mapped] = static_cast<std::uint16_t>(classes_++);
}

void MultiWordSearch::Add(std::string_view word) {
  if (words_ == kNoWord) throw std::length_error("MultiWordSearch: too many words");
  Node node = kRoot;
  for (const char c : word) {
    const std::uint8_t byte = map_[static_cast<std::uint8_t>(c)];
    const Node child = Child(node, byte);
    node = child != kRoot ? child : NewChild(node, byte);
  }
  nodes_[node].earliest = std::min(nodes_[node].earliest, words_++);
}

inline MultiWordSearch::Node MultiWordSearch::Step(Node node, std::uint8_t byte) const {
  const std::uint32_t row = nodes_[node].row;
  if (row != kNoRow) return table_[row * classes_ + mapped_class_[byte]];
  return StepByLinks(node, byte);
}

// The root has a row, so every walk up the failure links ends at a row.
MultiWordSearch::Node MultiWordSearch::StepByLinks(Node node, std::uint8_t byte) const {
  for (;;) {
    const NodeData& data = nodes_[node];
    if (data.row != kNoRow) return table_[data.row * classes_ + mapped_class_[byte]];
    const Node child = Child(node, byte);
    if (child != kRoot) return child;
    node = data.failure;
  }
}

// Every node, shallowest first (a counting sort by depth); the root comes first.
std::vector<MultiWordSearch::Node> MultiWordSearch::BreadthFirst() const {
  std::vector<std::size_t> start;
  for (const Origin& origin : origins_) {
    if (origin.depth >= start.size()) start.resize(origin.depth + 1, 0);
    ++start[origin.depth];
  }
  std::size_t before = 0;
  for (std::size_t& count : start) before += std::exchange(count, before);
  std::vector<Node> order(origins_.size());
  for (std::size_t node = 0; node < origins_.size(); ++node) {
    order[start[origins_[node].depth]++] = static_cast<Node>(node);
  }
  return order;
}

// Rows for the shallowest nodes, as many as their room holds. The root's row steps to the
// root until its children are put in; every other row is copied whole from another's.
void MultiWordSearch::GiveRows(const std::vector<Node>& order) {
  const std::size_t room = std::max(kFewestRowSteps, kRowStepsPerNode * order.size());
  const std::size_t rows = std::clamp<std::size_t>(room / classes_, 1, order.size());
  table_ = std::make_unique_for_overwrite<Node[]>(rows * classes_);
  std::fill_n(table_.get(), classes_, kRoot);
  for (std::size_t row = 0; row < rows; ++row) {
    nodes_[order[row]].row = static_cast<std::uint32_t>(row);
  }
}

// The nodes of one depth: first they go into their parents' rows, then each takes its
// failure link and earliest word from shallower nodes, whose rows are complete by then,
// and then its row starts as a copy of its failure link's.
void MultiWordSearch::LinkLevel(std::span<const Node> level) {
  for (const Node node : level) {
    const Origin& origin = origins_[node];
    const std::uint32_t row = nodes_[origin.parent].row;
    if (row != kNoRow) table_[row * classes_ + mapped_class_[origin.byte]] = node;
  }
  for (const Node node : level) {
    const Origin& origin = origins_[node];
    const Node parent = origin.parent;
    NodeData& data = nodes_[node];
    data.failure = parent == kRoot ? kRoot : Step(nodes_[parent].failure, origin.byte);
    data.earliest = std::min(data.earliest, nodes_[data.failure].earliest);
    if (data.row == kNoRow) continue;
    const Node* const from = &table_[nodes_[data.failure].row * classes_];
    std::copy(from, from + classes_, &table_[data.row * classes_]);
  }
}

void MultiWordSearch::Prepare() {
  const std::vector<Node> order = BreadthFirst();
  GiveRows(order);
  const std::span<const Node> all(order);
  for (std::size_t first = 1; first < all.size();) {
    const std::uint32_t depth = origins_[all[first]].depth;
    std::size_t end = first;
    while (end < all.size() && origins_[all[end]].depth == depth) ++end;
    LinkLevel(all.subspan(first, end - first));
    first = end;
  }
}

std::size_t MultiWordSearch::FirstOccurring(std::string_view text) const {
  Word earliest = kNoWord;
  Node node = kRoot;
  for (const char c : text) {
    node = Step(node, map_[static_cast<std::uint8_t>(c)]);
    earliest = std::min(earliest, nodes_[node].earliest);
    if (earliest == 0) break;  // nothing comes earlier than the first word
  }
  return earliest == kNoWord ? kNone : earliest;
}

}  // namespace purgolix::screening
