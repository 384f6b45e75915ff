// The fast search held to the plain definition on generated cases: the same word found
// first, the same failure at the same word when the pool is nearly full, and the same room
// left after it.
#include "screening/word_search.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "screening/multi_word_search.hpp"
#include "screening/plain_search.hpp"
#include "screening/prefix_key_search.hpp"
#include "support/console_fakes.hpp"

namespace purgolix::screening {
namespace {

using Words = std::vector<std::string>;

struct Outcome {
  bool found = false;
  int failure = 0;
  std::size_t used_after = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{found " << o.found << ", failure " << o.failure << ", used " << o.used_after
             << "}";
}

// A run's state as the loaders leave it, in a pool of `capacity` bytes: the names, the
// scan text, the list's block and its words.
struct Loaded {
  Loaded(std::size_t capacity, const std::string& scan, const Words& words) : pool(capacity) {
    state.version_text = io::Text(pool, "1.10");
    state.process_file = io::Text(pool, "IN.TXT");
    state.scan_text = io::Text(pool, scan);
    state.bad_word_list_block = pool.ChargeBlock(io::MemoryPool::ListCost(words.size()));
    for (const std::string& word : words) state.bad_word_list.emplace_back(pool, word);
  }
  io::MemoryPool pool;
  RunState state;
};

std::size_t LoadedCost(const std::string& scan, const Words& words) {
  return Loaded(std::size_t{1} << 20, scan, words).pool.used();
}

template <typename Search>
Outcome Run(std::size_t capacity, const std::string& scan, const Words& words, Search search) {
  Loaded loaded(capacity, scan, words);
  Outcome outcome;
  try {
    search(loaded);
  } catch (const io::Failure& f) {
    outcome.failure = f.number();
  }
  outcome.found = loaded.state.found;
  outcome.used_after = loaded.pool.used();
  return outcome;
}

Outcome Fast(std::size_t capacity, const std::string& scan, const Words& words) {
  return Run(capacity, scan, words, [](Loaded& loaded) {
    io::ChannelTable channels(loaded.pool, platform::HostFileSystem());
    testing::ConsoleOnFakes fakes(80, 25, true, true);
    io::Runtime runtime{loaded.pool, channels, fakes.console};
    SearchWordList(loaded.state, runtime);
  });
}

Outcome Plain(std::size_t capacity, const std::string& scan, const Words& words) {
  return Run(capacity, scan, words,
             [](Loaded& loaded) { testing::PlainSearchWordList(loaded.state, loaded.pool); });
}

// Every list from the first word alone to the whole: which word is found first, and at
// which word the room runs out, both show as the first list whose outcome changes.
void ExpectSameOnEveryPrefix(std::size_t capacity, const std::string& scan, const Words& words) {
  for (std::size_t n = 0; n <= words.size(); ++n) {
    const Words prefix(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_EQ(Fast(capacity, scan, prefix), Plain(capacity, scan, prefix))
        << "first " << n << " words, pool " << capacity;
  }
}

// ---- Cases written out ----

struct SearchCase {
  std::string name;
  std::string scan;  // as the loader makes it: each line and a space
  Words words;
  bool found;
};

class WordSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(WordSearchCases, FindLikeThePlainDefinition) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(Fast(io::MemoryPool::kCapacity, c.scan, c.words).found, c.found);
  ExpectSameOnEveryPrefix(io::MemoryPool::kCapacity, c.scan, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordSearchCases,
    ::testing::Values(
        SearchCase{"CaseBlind", "This is BAD. ", {"bad"}, true},
        SearchCase{"InsideAWord", "Concatenate ", {"cat"}, true},
        SearchCase{"AcrossTheJoiningSpace", "two words ", {"O W"}, true},
        SearchCase{"WordWithTrailingBlankAtLineEnd", "a word b ", {"WORD ", "b  "}, true},
        SearchCase{"AccentedLettersAreNotFolded", "caf\x82 ", {"CAF\x90", "caf\x90"}, false},
        SearchCase{"OnlyAToZFold", "`{@[ ", {"@", "[", "`{@["}, true},
        SearchCase{"NeighboursOfTheLettersStayApart", "`{ ", {"@", "[", "{[", "@`"}, false},
        SearchCase{"EmptyWordInAnyText", "x ", {"absent", ""}, true},
        SearchCase{"EmptyWordNotInAnEmptyText", "", {""}, false},
        SearchCase{"LongerThanTheText", "ab ", {"ab c"}, false},
        SearchCase{"NoWords", "text ", {}, false},
        SearchCase{"OneByteWordsInListOrderBesideLongerOnes",
                   "the cat sat ",
                   {"dog", "q", "T", "cat", "a", "t", "s"},
                   true},
        SearchCase{
            "OneByteWordsNoneOccurring", "the cat sat ", {"q", "dog", "Z", "z", "cow"}, false},
        SearchCase{"AOneByteWordIsTheJoiningSpace", "ab ", {"x", " "}, true}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return p.param.name; });

// ---- Generated cases ----

// Bytes around the letters' edges, both cases, blanks and accented letters of both cases.
const std::string kAlphabet = "abzABZ`{@[ \x82\x90\xE1\xFF";

std::string RandomBytes(std::mt19937& rng, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += kAlphabet[pick(rng)];
  return bytes;
}

// Letters a to z and A to Z turned to the other case at random; other bytes kept.
std::string FlipCase(std::mt19937& rng, std::string word) {
  for (char& c : word) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && rng() % 2 == 0) c = static_cast<char>(c ^ 0x20);
  }
  return word;
}

std::string RandomScan(std::mt19937& rng) {
  std::string scan;
  for (std::size_t lines = 1 + rng() % 4; lines > 0; --lines)
    scan += RandomBytes(rng, rng() % 12) + " ";
  return scan;
}

// Pieces of the scan text (across the joining spaces too), recased, and random bytes that
// mostly do not occur; now and then the empty word.
std::string RandomWord(std::mt19937& rng, const std::string& scan) {
  switch (rng() % 6) {
    case 0:
      return rng() % 4 == 0 ? "" : RandomBytes(rng, 1 + rng() % 5);
    case 1:
    case 2:
      return RandomBytes(rng, 3 + rng() % 4);
    default: {
      const std::size_t start = rng() % scan.size();
      return FlipCase(rng, scan.substr(start, 1 + rng() % 5));
    }
  }
}

TEST(WordSearchGenerated, SameWordFoundAndSameFailureAsThePlainDefinition) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 1500; ++round) {
    const std::string scan = RandomScan(rng);
    Words words(rng() % 7);
    for (std::string& word : words) word = RandomWord(rng, scan);
    // From no room for the scan text's copy to room for any word beside it.
    const std::size_t tight = LoadedCost(scan, words) + io::MemoryPool::TextCost(scan.size());
    const std::size_t capacity = tight - 2 + rng() % 12;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ExpectSameOnEveryPrefix(capacity, scan, words);
  }
}

// Lists that the search by keys takes (every word two bytes or more, few per key) and lists
// just past its bounds: nine words on one key, or more than 64 bytes past one key. Every
// prefix of such a list crosses from one search to the other.
TEST(WordSearchGenerated, ListsOnBothSidesOfTheKeySearchsBoundsAsThePlainDefinition) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 300; ++round) {
    const std::string scan = RandomScan(rng) + RandomScan(rng);
    Words words(2 + rng() % 12);
    for (std::string& word : words) {
      word = RandomWord(rng, scan);
      while (word.size() < 2) word += RandomBytes(rng, 1);
    }
    if (round % 3 == 0) {  // one key shared by more words, or more bytes, than it may hold
      const std::string key = RandomBytes(rng, 2);
      for (int i = 0; i < 9; ++i) words.push_back(FlipCase(rng, key) + RandomBytes(rng, rng() % 9));
    }
    const std::size_t tight = LoadedCost(scan, words) + io::MemoryPool::TextCost(scan.size());
    const std::size_t capacity = tight - 2 + rng() % 12;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ExpectSameOnEveryPrefix(capacity, scan, words);
  }
}

// One-byte words go by a table of bytes and the others by a search of their own: lists that
// mix both, one-byte words of both cases and repeated, found or not before a longer word
// that occurs, in pools from too full for the scan text's copy to room for every word.
TEST(WordSearchGenerated, OneByteWordsMixedWithLongerOnesAsThePlainDefinition) {
  std::mt19937 rng(20270101);
  for (int round = 0; round < 400; ++round) {
    const std::string scan = RandomScan(rng);
    Words words(1 + rng() % 10);
    for (std::string& word : words) {
      word = rng() % 2 == 0 ? FlipCase(rng, RandomBytes(rng, 1)) : RandomWord(rng, scan);
    }
    const std::size_t tight = LoadedCost(scan, words) + io::MemoryPool::TextCost(scan.size());
    const std::size_t capacity = tight - 2 + rng() % 12;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ExpectSameOnEveryPrefix(capacity, scan, words);
  }
}

TEST(WordSearchGenerated, ALargeScanTextRunsOutAtTheFirstWordThatLacksRoom) {
  // The shape of the worst case: a scan text of 19,000 bytes, then words of growing length,
  // the pool full to within a few bytes of the search's copies.
  const std::string scan(19000, 'x');
  const Words words = {"a", "bb", "ccc", "dddd", "eeeee", "ffffff", "x", ""};
  const std::size_t tight = LoadedCost(scan, words) + io::MemoryPool::TextCost(scan.size());
  for (std::size_t spare = 0; spare <= 10; ++spare) {
    ExpectSameOnEveryPrefix(tight - 2 + spare, scan, words);
  }
  EXPECT_EQ(Fast(tight + 4, scan, words).failure, io::failure::kOutOfStringSpace)
      << "ccc needs 6 bytes beside the copy";
  EXPECT_EQ(Fast(tight + 8, scan, words), (Outcome{true, 0, LoadedCost(scan, words)}))
      << "every word up to x fits beside the copy";
}

// ---- The multi-word search on its own: rows of steps, and edges past the rows ----

MultiWordSearch::ByteMap Identity() {
  MultiWordSearch::ByteMap map{};
  for (std::size_t b = 0; b < map.size(); ++b) map[b] = static_cast<std::uint8_t>(b);
  return map;
}

std::size_t PlainFirstOccurring(const Words& words, const std::string& text) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].empty() ? !text.empty() : text.find(words[i]) != std::string::npos) return i;
  }
  return MultiWordSearch::kNone;
}

void ExpectSameFirstOccurring(const Words& words, const std::vector<std::string>& texts) {
  MultiWordSearch search(Identity());
  for (const std::string& word : words) search.Add(word);
  search.Prepare();
  for (const std::string& text : texts) {
    ASSERT_EQ(search.FirstOccurring(text), PlainFirstOccurring(words, text));
  }
}

std::string AnyBytes(std::mt19937& rng, std::size_t length, unsigned kinds) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(rng() % kinds);
  return bytes;
}

// Texts that hold, now and then, a word of the list or a piece of one.
std::vector<std::string> TextsFor(std::mt19937& rng, const Words& words, unsigned kinds) {
  std::vector<std::string> texts = {""};
  for (int i = 0; i < 40; ++i) {
    std::string text = AnyBytes(rng, rng() % 300, kinds);
    const std::string& word = words[rng() % words.size()];
    text.insert(rng() % (text.size() + 1), word.substr(0, word.size() - rng() % 2));
    texts.push_back(text);
  }
  return texts;
}

TEST(MultiWordSearch, FewByteKindsAllNodesWithRows) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Words words(1 + rng() % 30);
    for (std::string& word : words) word = AnyBytes(rng, rng() % 6, 4);
    ExpectSameFirstOccurring(words, TextsFor(rng, words, 4));
  }
}

TEST(MultiWordSearch, ManyByteKindsMostNodesWithoutRows) {
  // Some 20,000 nodes and 257 byte classes: rows for the shallowest few thousand only.
  std::mt19937 rng(11);
  Words words(8000);
  for (std::string& word : words) word = AnyBytes(rng, 2 + rng() % 3, 256);
  ExpectSameFirstOccurring(words, TextsFor(rng, words, 256));
}

TEST(MultiWordSearch, DeepChainsWithAChildForEveryClass) {
  // Words x..x and two bytes of ~190 classes, on texts of x: every step from the deepest x
  // fails on nodes with a child for every class, below the nodes that have rows.
  std::string classes;
  for (int b = 0x21; b < 0x100; ++b) {
    if (!std::isalpha(b)) classes += static_cast<char>(b);
  }
  Words words;
  for (std::size_t i = 0; i < 4000; ++i) {
    words.push_back(std::string(1 + i % 8, 'x') + classes[i / 8 % classes.size()] +
                    classes[i / (8 * classes.size()) % classes.size()]);
  }
  std::vector<std::string> texts = {std::string(5000, 'x')};
  std::mt19937 rng(13);
  for (int i = 0; i < 30; ++i) {
    std::string text(100 + rng() % 400, 'x');
    const std::string& word = words[rng() % words.size()];
    text.insert(rng() % text.size(), word.substr(rng() % 3, word.size() - rng() % 2));
    texts.push_back(text);
  }
  ExpectSameFirstOccurring(words, texts);
}

TEST(MultiWordSearch, TheMapAppliesToWordsAndTextAlike) {
  MultiWordSearch::ByteMap fold = Identity();
  for (int c = 'a'; c <= 'z'; ++c)
    fold[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 32);
  MultiWordSearch search(fold);
  search.Add("zz");
  search.Add("Ab");
  search.Add("\x82");
  search.Prepare();
  EXPECT_EQ(search.FirstOccurring("xaBx"), 1u);
  EXPECT_EQ(search.FirstOccurring("aB zZ"), 0u);
  EXPECT_EQ(search.FirstOccurring("\x90"), MultiWordSearch::kNone);
  EXPECT_EQ(search.FirstOccurring("[`"), MultiWordSearch::kNone);
}

// ---- The search by keys on its own: its bounds, and every byte ----

std::size_t PlainFirstFolded(const Words& words, const std::string& text) {
  std::string folded_text = text;
  io::FoldInPlace(folded_text);
  Words folded = words;
  for (std::string& word : folded) io::FoldInPlace(word);
  return PlainFirstOccurring(folded, folded_text);
}

// The words taken by a search by keys of the shortest word's length (at most 4); false when
// one was refused.
bool AddAll(PrefixKeySearch& search, const Words& words) {
  for (const std::string& word : words) {
    if (!search.Add(word)) return false;
  }
  search.Prepare();
  return true;
}

std::size_t KeyLength(const Words& words) {
  std::size_t shortest = SIZE_MAX;
  for (const std::string& word : words) shortest = std::min(shortest, word.size());
  return std::min(shortest, PrefixKeySearch::kLongestKey);
}

void ExpectKeysFindLikeThePlainDefinition(const Words& words,
                                          const std::vector<std::string>& texts) {
  PrefixKeySearch search(KeyLength(words), words.size());
  ASSERT_TRUE(AddAll(search, words));
  for (const std::string& text : texts) {
    ASSERT_EQ(search.FirstOccurring(text), PlainFirstFolded(words, text)) << "text " << text;
  }
}

TEST(PrefixKeySearch, RefusesWhatWouldMakeAPositionCostly) {
  struct Case {
    std::string name;
    Words words;
    std::size_t key_length;
    bool taken;
  };
  const std::string rest64(64, 'r');
  const Case cases[] = {
      {"EightWordsOnOneKey",
       {"abc1", "abc2", "abc3", "abc4", "abc5", "abc6", "abc7", "abc8"},
       3,
       true},
      {"NineWordsOnOneKey",
       {"abc1", "abc2", "abc3", "abc4", "abc5", "abc6", "abc7", "abc8", "abc9"},
       3,
       false},
      {"KeysMeetCaseBlind",
       {"ab1", "AB2", "aB3", "Ab4", "ab5", "AB6", "aB7", "Ab8", "ab9"},
       2,
       false},
      {"SixtyFourBytesPastTheKey", {"ab" + rest64}, 2, true},
      {"SixtyFiveBytesPastTheKey", {"ab" + rest64 + "r"}, 2, false},
      {"TheBytesOfAKeyAddUp", {"ab" + rest64.substr(32), "ab" + rest64.substr(31)}, 2, false},
      {"OtherKeysDoNotCount", {"ab" + rest64, "ac" + rest64, "bb" + rest64}, 2, true},
      {"AWordShorterThanTheKey", {"abcd", "abc"}, 4, false},
  };
  for (const Case& c : cases) {
    PrefixKeySearch search(c.key_length, c.words.size());
    EXPECT_EQ(AddAll(search, c.words), c.taken) << c.name;
  }
}

TEST(PrefixKeySearch, TheEarliestWordInTheListWinsWhereverItLies) {
  // Word 3 lies first in the text, word 1 last; word 4 has word 1's key, case-blind.
  const Words words = {"zzzz", "keyB", "keyZ", "firs", "keyb"};
  PrefixKeySearch search(4, words.size());
  ASSERT_TRUE(AddAll(search, words));
  EXPECT_EQ(search.FirstOccurring("first then KEYB"), 1u);
  EXPECT_EQ(search.FirstOccurring("first then key"), 3u) << "a key cut off by the end";
  EXPECT_EQ(search.FirstOccurring("kEyZ zzz"), 2u);
  EXPECT_EQ(search.FirstOccurring("key"), PrefixKeySearch::kNone) << "shorter than a key";
  EXPECT_EQ(search.FirstOccurring(""), PrefixKeySearch::kNone);
}

TEST(PrefixKeySearch, OnlyAToZFold) {
  const Words words = {"@[`{", "caf\x82", "\x90\xFF"};
  ExpectKeysFindLikeThePlainDefinition(
      words, {"`{@[", "@[`{", "CAF\x82", "caf\x90", "\x90\xff", "\x90\xFF", "\xB0\xFF"});
}

TEST(PrefixKeySearch, AnyBytesAndKeyLengthsAsThePlainDefinition) {
  // Bytes of every value, among them the letters' neighbours and the bytes above 0x7F, in
  // few kinds (many shared keys, words found) and in all 256 (keys spread, words rare).
  std::mt19937 rng(17);
  int taken = 0;
  for (int round = 0; round < 300; ++round) {
    const unsigned kinds = round % 2 == 0 ? 6 : 256;
    const std::size_t shortest = 2 + rng() % 4;
    Words words(1 + rng() % 40);
    for (std::string& word : words) word = AnyBytes(rng, shortest + rng() % 5, kinds);
    PrefixKeySearch search(KeyLength(words), words.size());
    if (!AddAll(search, words)) continue;  // a key too full: the automaton's list
    ++taken;
    std::vector<std::string> texts = TextsFor(rng, words, kinds);
    for (std::string& text : texts) text = FlipCase(rng, text);
    for (const std::string& text : texts) {
      ASSERT_EQ(search.FirstOccurring(text), PlainFirstFolded(words, text))
          << "round " << round << ", text of " << text.size();
    }
  }
  EXPECT_GT(taken, 200) << "most lists suit the search by keys";
}

}  // namespace
}  // namespace purgolix::screening
