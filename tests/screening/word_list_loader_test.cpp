// The word list loader held to its plain definition (both passes read every line into a
// text) on generated files and nearly full pools: the same failure at the same line, the
// same words and the same room left.
#include "screening/word_list_loader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "support/console_fakes.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;

struct Outcome {
  int failure = 0;
  std::vector<std::string> words;
  std::size_t entries_charged = 0;
  std::size_t used_after = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{failure " << o.failure << ", " << o.words.size() << " words, block "
             << o.entries_charged << ", used " << o.used_after << "}";
}

// Both passes as the system defines them: each line of the counting pass read into a text
// and dropped, then the list sized afresh.
void PlainLoad(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  std::size_t count = 0;
  while (!channels.AtEndOfText(kChannel)) {
    channels.ReadLine(kChannel);
    ++count;
    state.bad_word_list_block.Release();
    if (count > 16384) io::RaiseFailure(io::failure::kSubscriptOutOfRange);
    state.bad_word_list_block = runtime.pool.ChargeBlock(io::MemoryPool::ListCost(count));
  }
  channels.CloseChannels({kChannel});
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  while (state.bad_word_list.size() < count && !channels.AtEndOfText(kChannel)) {
    state.bad_word_list.push_back(channels.ReadLine(kChannel));
  }
  channels.CloseChannels({kChannel});
}

template <typename Load>
Outcome Run(const std::string& file, std::size_t capacity, std::size_t held, Load load) {
  testing::InScratchDir scratch;
  scratch.dir().Write("BADWORDS.CTL", file);
  io::MemoryPool pool(capacity);
  const io::PoolCharge other = pool.ChargeBlock(held);  // the scan text and the names
  io::ChannelTable channels(pool, platform::HostFileSystem());
  testing::ConsoleOnFakes fakes(80, 25, true, true);
  io::Runtime runtime{pool, channels, fakes.console};
  RunState state;
  Outcome outcome;
  try {
    load(state, runtime);
  } catch (const io::Failure& f) {
    outcome.failure = f.number();
  }
  channels.CloseAllCollecting();
  for (const io::Text& word : state.bad_word_list) outcome.words.push_back(word.bytes());
  outcome.entries_charged = state.bad_word_list_block.bytes();
  outcome.used_after = pool.used();
  return outcome;
}

Outcome Fast(const std::string& file, std::size_t capacity, std::size_t held) {
  return Run(file, capacity, held, LoadBadWordList);
}

Outcome Plain(const std::string& file, std::size_t capacity, std::size_t held) {
  return Run(file, capacity, held, PlainLoad);
}

// Lines of every kind the line reader tells apart, short and around one piece (255), some
// crossing the 512-byte blocks.
std::string RandomLine(std::mt19937& rng) {
  static const std::string kBytes = "ab \x82\r\n\0\x1A";
  const std::size_t length = rng() % 8 == 0 ? 250 + rng() % 270 : rng() % 9;
  std::string line;
  for (std::size_t i = 0; i < length; ++i) {
    line += rng() % 12 == 0 ? kBytes[rng() % kBytes.size()] : static_cast<char>('a' + rng() % 3);
  }
  return line;
}

std::string RandomFile(std::mt19937& rng) {
  std::string file;
  for (std::size_t lines = rng() % 40; lines > 0; --lines) {
    file += RandomLine(rng);
    file += rng() % 6 == 0 ? "\r" : "\r\n";
  }
  if (rng() % 3 == 0) file += RandomLine(rng);  // no line end after the last
  return file;
}

TEST(WordListLoaderGenerated, SameWordsAndSameFailureAsThePlainDefinition) {
  std::mt19937 rng(20261223);
  for (int round = 0; round < 400; ++round) {
    const std::string file = RandomFile(rng);
    const Outcome roomy = Plain(file, 1 << 20, 0);
    // From too little room for the channel's block to room for everything.
    const std::size_t need = roomy.used_after + 600;
    const std::size_t capacity = 540 + rng() % need;
    SCOPED_TRACE(::testing::Message() << "round " << round << ", pool " << capacity);
    ASSERT_EQ(Fast(file, capacity, 0), Plain(file, capacity, 0));
  }
}

// Long lists of short words over many blocks, in pools that run out at any line of either
// pass: most lines are counted and stored straight from the block, the rest one by one.
TEST(WordListLoaderGenerated, LongListsFailWhereThePlainDefinitionFails) {
  std::mt19937 rng(20261225);
  for (int round = 0; round < 60; ++round) {
    std::string file;
    for (std::size_t lines = 200 + rng() % 1800; lines > 0; --lines) {
      file += std::string(rng() % 7, static_cast<char>('a' + rng() % 3));
      file += rng() % 50 == 0 ? "\r" : "\r\n";
    }
    const std::size_t need = Plain(file, 1 << 20, 0).used_after;
    const std::size_t capacity = need / 2 + rng() % need;
    SCOPED_TRACE(::testing::Message() << "round " << round << ", pool " << capacity);
    ASSERT_EQ(Fast(file, capacity, 0), Plain(file, capacity, 0));
  }
}

// What the channel's block holds in the pool: 512 + 19 + the file's full name.
std::size_t ChannelBlockCost() {
  testing::InScratchDir scratch;
  scratch.dir().Write("BADWORDS.CTL", "");
  io::MemoryPool pool;
  io::ChannelTable channels(pool, platform::HostFileSystem());
  channels.OpenChannel(kWordListFileName, kChannel, io::ChannelMode::kReading);
  return pool.used();
}

// The counting pass by arithmetic, on fifty equal lines in a pool that holds the channel's
// block, the list of 49 entries and `spare`: line 50's text is charged beside the list of 49,
// then the list of 49 goes and the list of 50 (208 bytes) is charged.
TEST(WordListLoader, FailsAtTheCountTheArithmeticGives) {
  struct Case {
    std::string line;
    std::size_t spare;
    int failure;
    std::size_t entries_charged;
    std::size_t words;
  };
  const std::size_t list49 = io::MemoryPool::ListCost(49);
  const std::size_t list50 = io::MemoryPool::ListCost(50);
  const Case cases[] = {
      {"abcd", 5, io::failure::kOutOfStringSpace, list49, 0},  // line 50 needs 6
      {"abcd", 6, io::failure::kOutOfStringSpace, list50, 0},  // counted; word 1 finds 2
      {"", 3, io::failure::kOutOfMemory, 0, 0},                // 204 + 3 for 208
      {"", 4, 0, list50, 50},                                  // empty words cost nothing
  };
  const std::size_t channel = ChannelBlockCost();
  for (const Case& c : cases) {
    std::string file;
    for (int i = 0; i < 50; ++i) file += c.line + "\r\n";
    const std::size_t capacity = channel + list49 + c.spare;
    const Outcome fast = Fast(file, capacity, 0);
    SCOPED_TRACE(::testing::Message() << "line '" << c.line << "', spare " << c.spare);
    EXPECT_EQ(fast.failure, c.failure);
    EXPECT_EQ(fast.entries_charged, c.entries_charged);
    EXPECT_EQ(fast.words.size(), c.words);
    EXPECT_EQ(fast, Plain(file, capacity, 0));
  }
}

}  // namespace
}  // namespace purgolix::screening
