// Disk faults that channels meet, on a file system whose faults each test sets: a full disk,
// a write-protected medium, a file locked by another process, reads shorter than asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/failure.hpp"
#include "io/memory_pool.hpp"
#include "support/fake_file_system.hpp"

namespace purgolix::io {
namespace {

constexpr const char* kLetter = "/WORK/LETTER.TXT";

class ChannelFaultTest : public ::testing::Test {
 protected:
  static int FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Failure& f) {
      return f.number();
    }
    return 0;
  }

  testing::FakeFileSystem files_;
  MemoryPool pool_;
  ChannelTable channels_{pool_, files_};
};

// A failed write-out closes the channel: its waiting bytes are lost, its handle released.
TEST_F(ChannelFaultTest, AFullDiskFailsWhereTheBlockIsWrittenOutAndClosesTheChannel) {
  files_.capacity = 100;
  channels_.OpenChannel("letter.txt", 1, ChannelMode::kWriting);
  channels_.WriteLine(1, std::string(300, 'a'));  // waits in the block
  EXPECT_EQ(FailureOf([&] { channels_.WriteLine(1, std::string(300, 'b')); }), failure::kDiskFull);
  EXPECT_EQ(files_.files[kLetter], std::string(100, 'a')) << "the bytes that found room";
  EXPECT_FALSE(channels_.IsOpen(1));
  EXPECT_EQ(files_.open_handles(), 0u);
  EXPECT_TRUE(channels_.CloseAllCollecting().empty());
}

TEST_F(ChannelFaultTest, ALineThatFindsNoRoomAtTheCloseFailsThereAndTheChannelIsGone) {
  files_.capacity = 5;
  channels_.OpenChannel("letter.txt", 1, ChannelMode::kWriting);
  channels_.WriteLine(1, "hello world");
  EXPECT_EQ(FailureOf([&] { channels_.CloseChannels({1}); }), failure::kDiskFull);
  EXPECT_FALSE(channels_.IsOpen(1));
  EXPECT_EQ(files_.open_handles(), 0u);
  EXPECT_EQ(files_.files[kLetter], "hello");
}

// What each mode meets on a write-protected medium or a file another process locked.
struct RefusalCase {
  const char* rule;
  bool write_protected;
  bool locked;
  bool file_there;
  ChannelMode mode;
  int failure;  // 0: opens
};

TEST_F(ChannelFaultTest, AProtectedMediumOrAForeignLockRefusesTheOpenAsEachModeSays) {
  for (const RefusalCase& c : {
           RefusalCase{"protected: writing a new file", true, false, false, ChannelMode::kWriting,
                       failure::kPermissionDenied},
           RefusalCase{"protected: writing an old file", true, false, true, ChannelMode::kWriting,
                       failure::kPermissionDenied},
           RefusalCase{"protected: reading", true, false, true, ChannelMode::kReading, 0},
           RefusalCase{"protected: binary falls back to reading", true, false, true,
                       ChannelMode::kBinary, 0},
           RefusalCase{"locked: reading", false, true, true, ChannelMode::kReading,
                       failure::kPermissionDenied},
           RefusalCase{"locked: writing", false, true, true, ChannelMode::kWriting,
                       failure::kPermissionDenied},
       }) {
    SCOPED_TRACE(c.rule);
    testing::FakeFileSystem files;
    files.write_protected = c.write_protected;
    if (c.locked) files.locked.insert(kLetter);
    if (c.file_there) files.files[kLetter] = "old\r\n";
    MemoryPool pool;
    ChannelTable channels(pool, files);
    EXPECT_EQ(FailureOf([&] { channels.OpenChannel("letter.txt", 1, c.mode); }), c.failure);
    EXPECT_EQ(channels.IsOpen(1), c.failure == 0);
    EXPECT_EQ(files.files.contains(kLetter), c.file_there) << "nothing created";
    if (c.file_there) {
      EXPECT_EQ(files.files[kLetter], "old\r\n");
    }
  }
}

// A name not spelled so on disk, in a directory that cannot be listed, may stand for a file
// in another spelling: every open refuses it as an access error and creates nothing, and
// the presence probe's open does not take it for a missing file.
TEST_F(ChannelFaultTest, ANameThatCannotBeLookedUpIsAnAccessErrorInEveryMode) {
  struct Attempt {
    const char* what;
    std::function<void(ChannelTable&)> run;
  };
  const Attempt attempts[] = {
      {"reading", [](ChannelTable& c) { c.OpenChannel("letter.txt", 1, ChannelMode::kReading); }},
      {"writing", [](ChannelTable& c) { c.OpenChannel("letter.txt", 1, ChannelMode::kWriting); }},
      {"appending",
       [](ChannelTable& c) { c.OpenChannel("letter.txt", 1, ChannelMode::kAppending); }},
      {"binary", [](ChannelTable& c) { c.OpenChannel("letter.txt", 1, ChannelMode::kBinary); }},
      {"the probe's open",
       [](ChannelTable& c) { c.OpenIfPresent("letter.txt", 1, ChannelMode::kAppending); }},
      {"the replacement's path", [](ChannelTable& c) { c.HostPathOf("letter.txt"); }},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    testing::FakeFileSystem files;
    files.unlisted.insert(kLetter);
    MemoryPool pool;
    ChannelTable channels(pool, files);
    EXPECT_EQ(FailureOf([&] { attempt.run(channels); }), failure::kPathFileAccessError);
    EXPECT_FALSE(channels.IsOpen(1));
    EXPECT_TRUE(files.files.empty()) << "nothing created";
  }
}

TEST_F(ChannelFaultTest, AWriteOutOnAProtectedMediumIsPermissionDenied) {
  files_.write_protected = true;
  files_.files[kLetter] = "old\r\n";
  channels_.OpenChannel("letter.txt", 1, ChannelMode::kAppending);
  channels_.WriteLine(1, "more");
  EXPECT_EQ(FailureOf([&] { channels_.CloseChannels({1}); }), failure::kPermissionDenied);
  EXPECT_EQ(files_.files[kLetter], "old\r\n");
  EXPECT_EQ(files_.open_handles(), 0u);
}

// The end of the run closes every channel: one whose write-out is refused is gone all the
// same, and the channels after it still write out what they hold.
TEST_F(ChannelFaultTest, ClosingEveryChannelGoesOnPastOneThatFails) {
  files_.files[kLetter] = "old\r\n";
  channels_.OpenChannel("notice.txt", 2, ChannelMode::kWriting);
  channels_.WriteLine(2, "kept");
  files_.write_protected = true;  // channel 1 is opened on a medium that refuses writes
  channels_.OpenChannel("letter.txt", 1, ChannelMode::kAppending);
  channels_.WriteLine(1, "more");
  files_.write_protected = false;

  const std::vector<Failure> failures = channels_.CloseAllCollecting();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].number(), failure::kPermissionDenied);
  EXPECT_EQ(files_.files[kLetter], "old\r\n");
  EXPECT_EQ(files_.files["/WORK/NOTICE.TXT"], "kept\r\n");
  EXPECT_FALSE(channels_.IsOpen(1));
  EXPECT_FALSE(channels_.IsOpen(2));
  EXPECT_EQ(files_.open_handles(), 0u);
}

// Reads that deliver a few bytes at a time split CR LF pairs and lines at every place.
TEST_F(ChannelFaultTest, ShortReadsGiveTheSameLines) {
  const std::vector<std::string> expected{"one", "two", "", "three"};
  for (const std::vector<std::size_t>& sizes :
       {std::vector<std::size_t>{}, {1}, {2, 5, 1}, {3}, {511}}) {
    SCOPED_TRACE(::testing::PrintToString(sizes));
    testing::FakeFileSystem files;
    files.files[kLetter] = "one\r\ntwo\r\n\r\nthree\x1A tail";
    files.read_sizes = sizes;
    MemoryPool pool;
    ChannelTable channels(pool, files);
    channels.OpenChannel("letter.txt", 1, ChannelMode::kReading);
    std::vector<std::string> lines;
    while (!channels.AtEndOfText(1)) lines.push_back(channels.ReadLine(1).bytes());
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace purgolix::io
