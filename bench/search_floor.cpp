// The floor under a search workload: a program that maps the word list and the file to
// process, joins the file's lines with a space as the scan text is made, and tells whether
// any word occurs in it, case-blind for a to z, by the same kind of search purgolix picks
// for that list, and does nothing else: no memory pool, no channels, no screen.
//
//   search_floor keys|automaton|bytes WORDS IN
//
// keys: each word's first bytes (2 to 4, as the shortest word allows) pick, through a hash
// table and a filter of one bit a hash, the words to compare whole at a position.
// automaton: a trie of the words with failure links, its edges in one hash table.
// bytes: one-byte words only, a table of the 256 bytes.
// Exits 0 when a word occurs, 1 when none does, 2 on bad arguments or files. The words are
// numbered in list order and the earliest that occurs is found, as purgolix finds it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

std::uint8_t Fold(std::uint8_t b) { return b >= 'a' && b <= 'z' ? b - 32 : b; }

std::string_view Mapped(const char* path) {
  const int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return {nullptr, 0};
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) return {"", 0};
  void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  return at == MAP_FAILED ? std::string_view{} : std::string_view(static_cast<char*>(at), size);
}

// The lines of the list, each without its CR LF, folded: views of one folded copy.
std::vector<std::string_view> Words(std::string_view list, std::string& folded) {
  folded.assign(list.size() + 4, '\0');  // a key may be read whole at the last word
  for (std::size_t i = 0; i < list.size(); ++i) {
    folded[i] = static_cast<char>(Fold(static_cast<std::uint8_t>(list[i])));
  }
  std::vector<std::string_view> words;
  std::string_view left = std::string_view(folded).substr(0, list.size());
  while (!left.empty()) {
    const std::size_t end = std::min(left.find('\r'), left.size());
    words.push_back(left.substr(0, end));
    left.remove_prefix(std::min(end + 2, left.size()));
  }
  return words;
}

// The lines joined, each followed by a space, folded; four zero bytes follow the text, so
// that a key may be read whole at its last positions.
std::string ScanText(std::string_view in) {
  std::string scan(in.size() + 4, '\0');
  std::size_t n = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    if (b == '\r') {
      scan[n++] = ' ';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      scan[n++] = static_cast<char>(Fold(b));
    }
  }
  scan.resize(n + 4);
  return scan;
}

std::uint32_t ByBytes(const std::vector<std::string_view>& words, std::string_view text) {
  std::array<std::uint32_t, 256> earliest;
  earliest.fill(kNone);
  for (std::size_t i = words.size(); i-- > 0;) {
    earliest[static_cast<std::uint8_t>(words[i][0])] = static_cast<std::uint32_t>(i);
  }
  std::uint32_t first = kNone;
  for (const char c : text) first = std::min(first, earliest[static_cast<std::uint8_t>(c)]);
  return first;
}

std::uint32_t Hash(std::uint32_t key) { return key * 0x9E3779B1u; }

std::uint32_t ByKeys(const std::vector<std::string_view>& words, std::string_view text) {
  std::size_t key_length = 4;
  for (const std::string_view word : words) key_length = std::min(key_length, word.size());
  const std::uint32_t mask = key_length == 4 ? UINT32_MAX : (1u << (8 * key_length)) - 1;
  const auto key_at = [mask](const char* at) {
    std::uint32_t key = 0;
    std::memcpy(&key, at, 4);
    return key & mask;
  };
  // Each key's slot holds its first word; the words of one key are chained in list order.
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t first = kNone;
  };
  const std::size_t slots = std::bit_ceil(2 * words.size() + 2);
  const int shift = 32 - std::countr_zero(slots);
  std::vector<Slot> table(slots);
  std::vector<std::uint32_t> next(words.size(), kNone);
  std::vector<std::uint32_t> last(slots, kNone);
  std::vector<std::uint64_t> filter(1024);  // 2^16 bits
  for (std::uint32_t i = 0; i < words.size(); ++i) {
    const std::uint32_t key = key_at(words[i].data());
    const std::uint32_t hash = Hash(key);
    filter[hash >> 26] |= std::uint64_t{1} << (hash >> 20 & 63);
    std::size_t s = hash >> shift;
    while (table[s].first != kNone && table[s].key != key) s = (s + 1) & (slots - 1);
    if (table[s].first == kNone)
      table[s] = {key, i};
    else
      next[last[s]] = i;
    last[s] = i;
  }
  std::uint32_t earliest = kNone;
  for (std::size_t at = 0; at + key_length <= text.size(); ++at) {
    const std::uint32_t key = key_at(text.data() + at);
    const std::uint32_t hash = Hash(key);
    if ((filter[hash >> 26] >> (hash >> 20 & 63) & 1) == 0) continue;
    std::size_t s = hash >> shift;
    while (table[s].first != kNone && table[s].key != key) s = (s + 1) & (slots - 1);
    for (std::uint32_t w = table[s].first; w != kNone && w < earliest; w = next[w]) {
      if (text.substr(at).starts_with(words[w])) earliest = w;
    }
  }
  return earliest;
}

std::uint32_t ByAutomaton(const std::vector<std::string_view>& words, std::string_view text) {
  std::size_t bytes = 0;
  for (const std::string_view word : words) bytes += word.size();
  const std::size_t slots = std::bit_ceil(2 * bytes + 2);
  const int shift = 32 - std::countr_zero(slots);
  struct Edge {
    std::uint32_t key = 0;  // node << 8 | byte, 0 when free
    std::uint32_t child = 0;
  };
  std::vector<Edge> edges(slots);
  std::vector<std::uint32_t> failure(1, 0), earliest(1, kNone), parent(1, 0);
  std::vector<std::uint8_t> byte_in(1, 0);
  std::array<std::uint32_t, 256> root{};
  const auto child = [&](std::uint32_t node, std::uint8_t b) -> std::uint32_t {
    if (node == 0) return root[b];
    const std::uint32_t key = node << 8 | b;
    for (std::size_t s = Hash(key) >> shift;; s = (s + 1) & (slots - 1)) {
      if (edges[s].key == key) return edges[s].child;
      if (edges[s].key == 0) return 0;
    }
  };
  for (std::uint32_t i = 0; i < words.size(); ++i) {
    std::uint32_t node = 0;
    for (const char c : words[i]) {
      const auto b = static_cast<std::uint8_t>(c);
      std::uint32_t next = child(node, b);
      if (next == 0) {
        next = static_cast<std::uint32_t>(failure.size());
        failure.push_back(0);
        earliest.push_back(kNone);
        parent.push_back(node);
        byte_in.push_back(b);
        if (node == 0) {
          root[b] = next;
        } else {
          const std::uint32_t key = node << 8 | b;
          std::size_t s = Hash(key) >> shift;
          while (edges[s].key != 0) s = (s + 1) & (slots - 1);
          edges[s] = {key, next};
        }
      }
      node = next;
    }
    earliest[node] = std::min(earliest[node], i);
  }
  const auto step = [&](std::uint32_t node, std::uint8_t b) {
    for (;;) {
      const std::uint32_t next = child(node, b);
      if (next != 0 || node == 0) return next;
      node = failure[node];
    }
  };
  // Breadth first: nodes are numbered in the order added, so sort them by depth.
  std::vector<std::uint32_t> depth(failure.size(), 0), order;
  for (std::uint32_t n = 1; n < failure.size(); ++n) depth[n] = depth[parent[n]] + 1;
  order.resize(failure.size() - 1);
  for (std::uint32_t n = 1; n < failure.size(); ++n) order[n - 1] = n;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
  for (const std::uint32_t n : order) {
    failure[n] = parent[n] == 0 ? 0 : step(failure[parent[n]], byte_in[n]);
    earliest[n] = std::min(earliest[n], earliest[failure[n]]);
  }
  std::uint32_t first = kNone;
  std::uint32_t node = 0;
  for (const char c : text) {
    node = step(node, static_cast<std::uint8_t>(c));
    first = std::min(first, earliest[node]);
  }
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: search_floor keys|automaton|bytes WORDS IN\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::string_view list = Mapped(argv[2]);
  const std::string_view in = Mapped(argv[3]);
  if (list.data() == nullptr || in.data() == nullptr) return 2;
  std::string folded;
  const std::vector<std::string_view> words = Words(list, folded);
  const std::string padded = ScanText(in);
  const std::string_view text = std::string_view(padded).substr(0, padded.size() - 4);
  std::uint32_t first = kNone;
  if (kind == "bytes")
    first = ByBytes(words, text);
  else if (kind == "keys")
    first = ByKeys(words, text);
  else if (kind == "automaton")
    first = ByAutomaton(words, text);
  else
    return 2;
  return first == kNone ? 1 : 0;
}
