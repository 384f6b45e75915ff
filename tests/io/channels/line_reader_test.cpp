// Lines as a reading channel delivers them from real files.
#include "io/channels/line_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::io {
namespace {

// Writes given bytes to a real file, reads them back line by line through a reading channel and
// compares the result with a table; a random test then holds PlainLineAhead against
// PlainLineAheadAtLength. The name of a ReadCase becomes the suffix of its test's name, so
// GoogleTest needs it unique and made of letters, digits and underscores.
struct ReadCase {
  std::string name;
  std::string file;
  std::vector<std::string> lines;
};

// The loop asks AtEndOfText before each read, so a file without lines gives an empty list, while a
// lone CR LF gives a list with one empty line.
std::vector<std::string> ReadAll(const std::string& bytes) {
  testing::InScratchDir scratch;
  scratch.dir().Write("IN.TXT", bytes);
  MemoryPool pool;
  ChannelTable channels(pool, platform::HostFileSystem());
  channels.OpenChannel("in.txt", 1, ChannelMode::kReading);
  std::vector<std::string> lines;
  while (!channels.AtEndOfText(1)) lines.push_back(channels.ReadLine(1).bytes());
  try {
    // One more read has to raise kInputPastEndOfFile; a reader that kept handing out empty lines
    // would pass the loop unnoticed.
    channels.ReadLine(1);
    ADD_FAILURE() << "a line past the end was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), failure::kInputPastEndOfFile);
  }
  return lines;
}

class LineReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineReaderTest, ReadsTheLinesOfTheStateTable) {
  EXPECT_EQ(ReadAll(GetParam().file), GetParam().lines);
}

using S = std::string;
// In CrCrLf, "a\r\r\nb", the first CR ends "a", the second ends an empty line together with its
// LF, and "b" ends with the file. A CR straight after an LF is text, yet with a NUL between them
// it ends the line. CrLfAcrossBlockBoundary makes the CR byte 512 and the LF byte 513.
INSTANTIATE_TEST_SUITE_P(
    Files, LineReaderTest,
    ::testing::Values(
        ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, ReadCase{"NoLastLineEnd", "a\r\nb", {"a", "b"}},
        ReadCase{"LoneLfStaysInLine", "a\nb\r\n", {"a\nb"}},
        ReadCase{"CrAfterLfStaysInLine", "a\n\rb\r\n", {"a\n\rb"}},
        ReadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        ReadCase{"LfAfterCrLfStartsNextLine", "a\r\n\nb\r\n", {"a", "\nb"}},
        ReadCase{"LfRunThenCr", "a\n\n\rb\r\n", {"a\n\n\rb"}},
        ReadCase{"NulDropped", S("a\0b\r\n", 5), {"ab"}}, ReadCase{"OnlyNuls", S(1000, '\0'), {""}},
        ReadCase{"NulAfterLfThenCrEnds", S("a\n\0\rb", 5), {"a\n", "b"}},
        ReadCase{"MarkEndsText",
                 "a\r\n\x1A"
                 "b\r\n",
                 {"a"}},
        ReadCase{"MarkInsideLine",
                 "ab\x1A"
                 "cd",
                 {"ab"}},
        ReadCase{"MarkFirst",
                 "\x1A"
                 "abc",
                 {}},
        ReadCase{"Empty", "", {}}, ReadCase{"OnlyCrLf", "\r\n", {""}},
        ReadCase{"LoneCrAtEnd", "a\r", {"a"}},
        ReadCase{"HighBytesAndControls", "\x82\xFE\x01\x7F\r\n", {"\x82\xFE\x01\x7F"}},
        ReadCase{"LongLine", S(300, 'x') + "\r\n", {S(300, 'x')}},
        ReadCase{"CrLfAcrossBlockBoundary", S(511, 'x') + "\r\ny", {S(511, 'x'), "y"}},
        ReadCase{"MarkAtBlockStart",
                 S(512, 'x') + "\x1A"
                               "yy",
                 {S(512, 'x')}},
        ReadCase{"LinesOverManyBlocks",
                 S(1500, 'a') + "\r\n" + S(700, 'b'),
                 {S(1500, 'a'), S(700, 'b')}}),
    [](const auto& test_case) { return test_case.param.name; });

// The line told from the first eight bytes alone must be the line the whole scan tells:
// bytes around the control range's edges, every byte that ends a run, and line ends at each
// place in and past the first eight bytes, in spans from empty to past two words.
TEST(PlainLineAhead, TheShortLineAtTheStartIsTheOneTheWholeScanTells) {
  // The NUL is added apart from the literal, whose length of 11 counts the bytes before it.
  const std::string alphabet = S("a \x1F\x20\x09\x7F\x80\xFF\r\n\x1A", 11) + S(1, '\0');
  // The fixed seed gives the same spans on every run, so a mismatch can be repeated.
  std::mt19937 rng(20270101);
  for (int round = 0; round < 50000; ++round) {
    // Lengths run from 0 to 19, past two words of eight bytes. About two bytes in three stay 'x',
    // which leaves plain runs long enough to reach beyond the first word.
    std::string bytes(rng() % 20, 'x');
    for (char& c : bytes) c = rng() % 3 == 0 ? alphabet[rng() % alphabet.size()] : 'x';
    const auto ahead = std::as_bytes(std::span(bytes));
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(ahead.data()),
                                             ahead.size());
    const auto fast = PlainLineAhead(view);
    const auto whole = PlainLineAheadAtLength(view);
    // This must stop the test on a mismatch: the lines below dereference both results after
    // testing only the fast one.
    ASSERT_EQ(fast.has_value(), whole.has_value()) << ::testing::PrintToString(bytes);
    if (fast) {
      ASSERT_EQ(fast->length, whole->length) << ::testing::PrintToString(bytes);
      ASSERT_EQ(fast->taken, whole->taken) << ::testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace purgolix::io
