// The scan text loader held to the plain joins: the same text and the same room taken, and
// with the pool nearly full the same failure at the same line.
#include "screening/scan_text_loader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "screening/plain_search.hpp"
#include "support/console_fakes.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::screening {
namespace {

struct Outcome {
  int failure = 0;
  std::string scan;  // when the loading ended normally
  std::size_t used_after = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{failure " << o.failure << ", scan of " << o.scan.size() << " bytes, used "
             << o.used_after << "}";
}

void PlainLoad(RunState& state, io::Runtime& runtime) {
  runtime.channels.OpenChannel(state.process_file.view(), 1, io::ChannelMode::kReading);
  while (!runtime.channels.AtEndOfText(1)) {
    testing::PlainAppendLine(state, runtime.pool, runtime.channels.ReadLine(1).view());
  }
  runtime.channels.CloseChannels({1});
}

template <typename Load>
Outcome LoadWith(std::size_t capacity, Load load) {
  io::MemoryPool pool(capacity);
  io::ChannelTable channels(pool, platform::HostFileSystem());
  testing::ConsoleOnFakes fakes(80, 25, true, true);
  io::Runtime runtime{pool, channels, fakes.console};
  RunState state;
  state.process_file = io::Text(pool, "in.txt");
  Outcome outcome;
  try {
    load(state, runtime);
    outcome.scan = state.scan_text.bytes();
  } catch (const io::Failure& f) {
    outcome.failure = f.number();
  }
  channels.CloseChannels({});
  state.scan_text = io::Text();
  outcome.used_after = pool.used();
  return outcome;
}

// Every file from its first line alone to the whole: the line at which the room runs out
// shows as the first file whose outcome changes.
void ExpectSameOnEveryPrefix(const testing::ScratchDir& dir, std::size_t capacity,
                             const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) {
    file += line + "\r\n";
    dir.Write("IN.TXT", file);
    ASSERT_EQ(LoadWith(capacity, LoadScanText), LoadWith(capacity, PlainLoad))
        << file.size() << " bytes of file, pool " << capacity;
  }
}

TEST(ScanTextLoader, GrowsLikeThePlainJoinsUpToTheLastByteOfRoom) {
  testing::InScratchDir scratch;
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> lines(1 + rng() % 8);
    for (std::string& line : lines) line = std::string(rng() % 600, 'x');  // pieces of 255 too
    std::size_t text = 0;
    for (const std::string& line : lines) text += line.size() + 1;
    // About three times the text, as the last line's joins need, give or take some lines.
    const std::size_t capacity = 600 + 3 * text - 400 + rng() % 800;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ExpectSameOnEveryPrefix(scratch.dir(), capacity, lines);
  }
}

TEST(ScanTextLoader, ManyShortLinesOverManyBlocksRunOutWhereThePlainJoinsDo) {
  // Lines that the block holds whole are appended straight from it; those that cross a
  // block's end, or end without an LF, are read one by one.
  testing::InScratchDir scratch;
  std::mt19937 rng(6);
  for (int round = 0; round < 40; ++round) {
    std::string file;
    std::size_t text = 0;
    for (std::size_t lines = 20 + rng() % 300; lines > 0; --lines) {
      const std::size_t length = rng() % 80;
      file += std::string(length, static_cast<char>('a' + rng() % 26));
      file += rng() % 10 == 0 ? "\r" : "\r\n";
      text += length + 1;
    }
    scratch.dir().Write("IN.TXT", file);
    const std::size_t capacity = 600 + 3 * text - rng() % 3000 + rng() % 200;
    SCOPED_TRACE(::testing::Message() << "round " << round << ", pool " << capacity);
    ASSERT_EQ(LoadWith(capacity, LoadScanText), LoadWith(capacity, PlainLoad));
  }
}

TEST(ScanTextLoader, PastTheLongestTextItIsAnIllegalFunctionCallAsWithTheJoins) {
  testing::InScratchDir scratch;
  const std::vector<std::string> lines = {std::string(20000, 'a'), std::string(12766, 'b'),
                                          std::string(1, 'c')};
  ExpectSameOnEveryPrefix(scratch.dir(), std::size_t{1} << 20, lines);
  EXPECT_EQ(LoadWith(std::size_t{1} << 20, LoadScanText).failure,
            io::failure::kIllegalFunctionCall);
}

// The room for a join is sought before its length is checked: with the pool of a run, the
// join that would pass 32,767 bytes finds no room first.
TEST(ScanTextLoader, WithTheRunsPoolTheRoomRunsOutBeforeTheLongestText) {
  testing::InScratchDir scratch;
  std::vector<std::string> lines(300, std::string(49, 'x'));  // a scan text of 15,000 bytes
  lines.emplace_back(18000, 'y');
  ExpectSameOnEveryPrefix(scratch.dir(), io::MemoryPool::kCapacity, lines);
  EXPECT_EQ(LoadWith(io::MemoryPool::kCapacity, LoadScanText).failure,
            io::failure::kOutOfStringSpace);
}

}  // namespace
}  // namespace purgolix::screening
