// Opening, writing, appending and closing channels on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::io {
namespace {

// Drives a ChannelTable over the host's file system in a scratch directory and checks the bytes
// left on disk, the failure numbers and the room taken in the pool. Written lines can wait in a
// channel's block, so the tests close a channel before they compare its file's final content.
// GoogleTest builds a new fixture for each test, so no files, pool or channels carry over.
class TextChannelTest : public ::testing::Test {
 protected:
  // Gives 0 when the action returns normally, so comparing with 0 asserts success. An exception of
  // another type is not caught and fails the test.
  int FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Failure& f) {
      return f.number();
    }
    return 0;
  }
  const testing::ScratchDir& dir() const { return scratch_.dir(); }

  // Members are destroyed in reverse order: the channel table goes first, while its pool and the
  // scratch directory still exist.
  testing::InScratchDir scratch_;
  MemoryPool pool_;
  ChannelTable channels_{pool_, platform::HostFileSystem()};
};

TEST_F(TextChannelTest, WriteLineAddsCrLfAndWritesBytesUnchanged) {
  channels_.OpenChannel("out.txt", 1, ChannelMode::kWriting);
  channels_.WriteLine(1, "abc");
  channels_.WriteLine(1, "");
  // The explicit length keeps the NUL, which would otherwise end the string. The file then holds 5
  // + 2 + 6 = 13 bytes: CR, LF and the mark inside a line are neither changed nor taken as its
  // end.
  channels_.WriteLine(1, std::string("\r\n\0\x1A", 4));
  channels_.CloseChannels({1});
  EXPECT_EQ(dir().Read("OUT.TXT"), std::string("abc\r\n\r\n\r\n\0\x1A\r\n", 13));
}

TEST_F(TextChannelTest, WritingCutsTheOldFileOnlyAtItsFirstWriteOut) {
  dir().Write("OLD.TXT", std::string(1000, 'o'));
  channels_.OpenChannel("old.txt", 1, ChannelMode::kWriting);
  channels_.WriteLine(1, "new");
  // The line "new" and its CR LF still wait in the block, so the old 1000 bytes are whole. The
  // close writes them out and cuts the file to 5 bytes.
  EXPECT_EQ(dir().Read("OLD.TXT").size(), 1000u) << "nothing written out yet";
  channels_.CloseChannels({1});
  EXPECT_EQ(dir().Read("OLD.TXT"), "new\r\n");
}

TEST_F(TextChannelTest, WritingAndClosingAtOnceLeavesAnEmptyFile) {
  dir().Write("OLD.TXT", "old");
  channels_.OpenChannel("old.txt", 1, ChannelMode::kWriting);
  channels_.OpenChannel("new.txt", 2, ChannelMode::kWriting);
  // An empty list closes every open channel. Neither one was written to, so the close alone has to
  // empty the old file and leave the new one in place.
  channels_.CloseChannels({});
  EXPECT_EQ(dir().Read("OLD.TXT"), "");
  EXPECT_TRUE(dir().Exists("NEW.TXT"));
  EXPECT_EQ(dir().Read("NEW.TXT"), "");
}

TEST_F(TextChannelTest, LongLinesPassTheBlockWhole) {
  const std::string line(1300, 'L');
  channels_.OpenChannel("long.txt", 1, ChannelMode::kWriting);
  channels_.WriteLine(1, line);
  channels_.CloseChannels({1});
  // Comparing the whole content shows a piece lost or doubled where the block fills, and that CR
  // LF comes once, after the last piece.
  EXPECT_EQ(dir().Read("LONG.TXT"), line + "\r\n");
}

TEST_F(TextChannelTest, AppendingOverwritesAMarkInTheLast128Bytes) {
  dir().Write("A.TXT", "x\x1A");
  channels_.OpenChannel("a.txt", 1, ChannelMode::kAppending);
  channels_.WriteLine(1, "more");
  channels_.CloseChannels({1});
  // The mark stood at offset 1, so the text starts there and replaces it instead of following it.
  EXPECT_EQ(dir().Read("A.TXT"), "xmore\r\n");
}

TEST_F(TextChannelTest, AppendingNeverShortensAndLooksOnlyAtTheTail) {
  // The literal is split because the hex escape would otherwise take the letters "cdef" as further
  // digits.
  const std::string tail =
      "ab\x1A"
      "cdefghij";
  dir().Write("A.TXT", tail);
  channels_.OpenChannel("a.txt", 1, ChannelMode::kAppending);
  channels_.WriteLine(1, "X");
  channels_.CloseChannels({1});
  // The mark is at offset 2, and the three bytes "X\r\n" replace it, "c" and "d". The file keeps
  // its 11 bytes, with "efghij" still behind the new line.
  EXPECT_EQ(dir().Read("A.TXT"), "abX\r\nefghij");

  // In these 201 bytes the last 128 begin at offset 73, so the mark at offset 0 goes unseen and
  // the line is added at the end.
  const std::string early_mark = "\x1A" + std::string(200, 'z');
  dir().Write("B.TXT", early_mark);
  channels_.OpenChannel("b.txt", 2, ChannelMode::kAppending);
  channels_.WriteLine(2, "Y");
  channels_.CloseChannels({2});
  EXPECT_EQ(dir().Read("B.TXT"), early_mark + "Y\r\n") << "a mark before the last 128 bytes";
}

// The edges of the 128 bytes looked at: a mark on the first of them counts, one byte before
// them does not, and of two marks the first is written over.
TEST_F(TextChannelTest, AppendingLooksAtExactlyTheLast128Bytes) {
  struct TailCase {
    const char* rule;
    std::string before;
    std::string after;
  };
  // With 127 bytes of body, "a", a mark and the body make 129 bytes, and the last 128 start right
  // on the mark. "Y\r\n" then covers the mark and two bytes of the body, hence substr(2) in the
  // expected text.
  const std::string body(127, 'b');
  for (const TailCase& c : {
           TailCase{"mark on the first byte looked at", "a\x1A" + body, "aY\r\n" + body.substr(2)},
           TailCase{"mark just before them", "\x1A" + body + "c", "\x1A" + body + "cY\r\n"},
           TailCase{"a file of 128 bytes is looked at whole", "\x1A" + body,
                    "Y\r\n" + body.substr(2)},
           TailCase{"the first of two marks",
                    "ab\x1A\x1A"
                    "cd",
                    "abY\r\n"
                    "d"},
       }) {
    dir().Write("T.TXT", c.before);
    channels_.OpenChannel("t.txt", 1, ChannelMode::kAppending);
    channels_.WriteLine(1, "Y");
    channels_.CloseChannels({1});
    EXPECT_EQ(dir().Read("T.TXT"), c.after) << c.rule;
  }
}

TEST_F(TextChannelTest, AppendingToAMissingFileCreatesItEmpty) {
  channels_.OpenChannel("new.txt", 1, ChannelMode::kAppending);
  // Nothing was written, so the file's presence comes from the open and the close alone.
  channels_.CloseChannels({1});
  EXPECT_TRUE(dir().Exists("NEW.TXT"));
  EXPECT_EQ(dir().Read("NEW.TXT"), "");
}

TEST_F(TextChannelTest, NamesAreFoundCaseBlindAndCreatedUpperCase) {
  // The name on disk matches neither the spelling asked for nor an upper-case one, so only a
  // lookup that ignores case finds it.
  dir().Write("MiXed.Txt", "hello\r\n");
  channels_.OpenChannel("MIXED.TXT", 1, ChannelMode::kReading);
  EXPECT_EQ(channels_.ReadLine(1).bytes(), "hello");
  channels_.OpenChannel("fresh.txt", 2, ChannelMode::kWriting);
  channels_.CloseChannels({});
  EXPECT_TRUE(dir().Exists("FRESH.TXT"));
}

TEST_F(TextChannelTest, AFileOpenForReadingCannotThenBeOpenedForWritingOrAppending) {
  dir().Write("F.TXT", "x");
  channels_.OpenChannel("f.txt", 1, ChannelMode::kAppending);
  // Reading is allowed beside the appending channel and beside another reader; the refusals below
  // concern opens that would write.
  channels_.OpenChannel("F.TXT", 2, ChannelMode::kReading);
  channels_.OpenChannel("f.txt", 3, ChannelMode::kReading);
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("f.txt", 4, ChannelMode::kWriting); }),
            failure::kFileAlreadyOpen);
  // The "./" prefix shows that the check compares the files meant, not the names as typed.
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("./F.TXT", 4, ChannelMode::kAppending); }),
            failure::kFileAlreadyOpen);
  // The file g.txt does not exist, yet the failure is about the channel: a taken number is refused
  // before the file is looked for.
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("g.txt", 1, ChannelMode::kReading); }),
            failure::kFileAlreadyOpen)
      << "channel 1 is taken";
}

TEST_F(TextChannelTest, RefusalsRaiseTheirFailures) {
  dir().Write("R.TXT", "x");
  ::mkdir((dir().path() / "SUB").c_str(), 0755);
  struct Case {
    std::string name;
    int number;
    ChannelMode mode;
    int expected;
  };
  // A missing file in a directory that exists is kFileNotFound, but a missing directory, or a file
  // used as one, is kPathNotFound. Numbers 0 and 256 are refused although r.txt is there. Every
  // case must fail and leave channel 1 free, or later cases could meet a taken number instead of
  // their own refusal.
  const Case cases[] = {
      {"", 1, ChannelMode::kReading, failure::kBadFileNameOrNumber},
      {"r.txt", 0, ChannelMode::kReading, failure::kBadFileNameOrNumber},
      {"r.txt", 256, ChannelMode::kReading, failure::kBadFileNameOrNumber},
      {"missing.txt", 1, ChannelMode::kReading, failure::kFileNotFound},
      {"nodir\\x.txt", 1, ChannelMode::kReading, failure::kPathNotFound},
      {"nodir\\x.txt", 1, ChannelMode::kWriting, failure::kPathNotFound},
      {"r.txt\\x.txt", 1, ChannelMode::kAppending, failure::kPathNotFound},
      {"sub", 1, ChannelMode::kAppending, failure::kPathFileAccessError},
      {"sub", 1, ChannelMode::kReading, failure::kPathFileAccessError},
      {"a*.txt", 1, ChannelMode::kReading, failure::kBadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { channels_.OpenChannel(c.name, c.number, c.mode); }), c.expected)
        << c.name;
  }
  EXPECT_EQ(FailureOf([&] { channels_.ReadLine(9); }), failure::kBadFileNameOrNumber);
  EXPECT_EQ(FailureOf([&] { channels_.AtEndOfText(9); }), failure::kBadFileNameOrNumber);
}

// The system lets root write in spite of mode 0444, so for root the refusal has to come from a
// look at the file's mode, not from a failed system call. It comes at the open, before any byte is
// cut or written.
TEST_F(TextChannelTest, AReadOnlyFileRefusesWriteAccessAlsoForRoot) {
  dir().Write("RO.TXT", "text\r\n");
  ::chmod((dir().path() / "RO.TXT").c_str(), 0444);
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("ro.txt", 1, ChannelMode::kAppending); }),
            failure::kPathFileAccessError);
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("ro.txt", 1, ChannelMode::kWriting); }),
            failure::kPathFileAccessError);
  EXPECT_EQ(FailureOf([&] { channels_.OpenChannel("ro.txt", 1, ChannelMode::kBinary); }), 0)
      << "binary access falls back to reading";
  EXPECT_EQ(dir().Read("RO.TXT"), "text\r\n");
}

TEST_F(TextChannelTest, ModesRefuseTheOperationsOfOtherModes) {
  channels_.OpenChannel("w.txt", 1, ChannelMode::kWriting);
  channels_.OpenChannel("b.txt", 2, ChannelMode::kBinary);
  dir().Write("R.TXT", "r");
  channels_.OpenChannel("r.txt", 3, ChannelMode::kReading);
  EXPECT_EQ(FailureOf([&] { channels_.AtEndOfText(1); }), failure::kBadFileMode);
  // Reading from a writing channel counts as reading past the end, while the same call on a binary
  // channel is a wrong mode.
  EXPECT_EQ(FailureOf([&] { channels_.ReadLine(1); }), failure::kInputPastEndOfFile);
  EXPECT_EQ(FailureOf([&] { channels_.ReadLine(2); }), failure::kBadFileMode);
  EXPECT_EQ(FailureOf([&] { channels_.WriteLine(2, "x"); }), failure::kBadFileMode);
  EXPECT_EQ(FailureOf([&] { channels_.WriteLine(3, "x"); }), failure::kBadFileMode);
  EXPECT_FALSE(channels_.AtEndOfText(2)) << "a binary channel is not at its end when opened";
}

TEST_F(TextChannelTest, ClosingIsIdempotentAndFreesTheNumberAndThePool) {
  const std::size_t before = pool_.used();
  channels_.OpenChannel("c.txt", 7, ChannelMode::kWriting);
  EXPECT_GT(pool_.used(), before + TextChannel::kBlockSize);
  // The repeated 7 and the never opened 8 are passed over without a failure.
  channels_.CloseChannels({7, 7, 8});
  EXPECT_EQ(pool_.used(), before);
  EXPECT_FALSE(channels_.IsOpen(7));
  // This open succeeds only if number 7 is free again and the earlier close left c.txt on disk.
  channels_.OpenChannel("c.txt", 7, ChannelMode::kReading);
}

TEST_F(TextChannelTest, NoRoomForTheChannelBlockIsOutOfMemory) {
  // Five bytes remain beyond the block and its bookkeeping, too few for the full name: "\X.TXT"
  // alone takes six.
  MemoryPool small(TextChannel::kBlockSize + TextChannel::kBookkeeping + 5);
  ChannelTable channels(small, platform::HostFileSystem());
  dir().Write("X.TXT", "x");
  EXPECT_EQ(FailureOf([&] { channels.OpenChannel("x.txt", 1, ChannelMode::kReading); }),
            failure::kOutOfMemory);
  EXPECT_FALSE(channels.IsOpen(1));
}

TEST_F(TextChannelTest, ALineTooLongForThePoolIsOutOfStringSpace) {
  dir().Write("BIG.TXT", std::string(40000, 'b'));
  channels_.OpenChannel("big.txt", 1, ChannelMode::kReading);
  // The channel itself fits in the pool and opens; the failure comes from the line's 40000 bytes,
  // and its number differs from that of a channel that finds no room.
  EXPECT_EQ(FailureOf([&] { channels_.ReadLine(1); }), failure::kOutOfStringSpace);
}

}  // namespace
}  // namespace purgolix::io
