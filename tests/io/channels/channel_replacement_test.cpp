// The replacement of a file by a copy of a channel's file, on real files in a scratch
// directory: the copy, the same-file road, an unfinished copy and where a refusal is raised.
#include "io/channels/channel_replacement.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>

#include "io/failure.hpp"
#include "platform/files/file_system.hpp"
#include "support/fake_file_system.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::io {
namespace {

constexpr int kSource = 1;

class ChannelReplacementTest : public ::testing::Test {
 protected:
  ChannelReplacementTest() {
    dir().Write("LETTER.TXT", "the old text\r\n");
    dir().Write("NICE.TXT", "the new text\r\n");
  }
  const testing::ScratchDir& dir() const { return scratch_.dir(); }
  std::size_t Entries() const {
    const std::filesystem::directory_iterator entries(dir().path());
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
  }

  testing::InScratchDir scratch_;
  MemoryPool pool_;
  ChannelTable channels_{pool_, platform::HostFileSystem()};
};

TEST_F(ChannelReplacementTest, TheTargetBecomesACopyOfTheChannelsFile) {
  channels_.OpenChannel("nice.txt", kSource, ChannelMode::kBinary);
  ChannelReplacement replacement(channels_, "letter.txt");
  replacement.CopyFrom(kSource);
  EXPECT_EQ(Entries(), 3u);  // the new file waits beside the target
  channels_.CloseChannels({kSource});
  replacement.PutInPlace();
  EXPECT_EQ(dir().Read("LETTER.TXT"), "the new text\r\n");
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(ChannelReplacementTest, BothNamesForOneFileLeaveItEmpty) {
  channels_.OpenChannel("LETTER.TXT", kSource, ChannelMode::kBinary);
  ChannelReplacement replacement(channels_, ".\\letter.txt");
  replacement.CopyFrom(kSource);
  channels_.CloseChannels({kSource});
  replacement.PutInPlace();
  EXPECT_EQ(dir().Read("LETTER.TXT"), "");
}

TEST_F(ChannelReplacementTest, ACopyNotPutInPlaceLeavesTheTargetAndNoNewFile) {
  channels_.OpenChannel("NICE.TXT", kSource, ChannelMode::kBinary);
  {
    ChannelReplacement replacement(channels_, "LETTER.TXT");
    replacement.CopyFrom(kSource);
  }
  EXPECT_EQ(dir().Read("LETTER.TXT"), "the old text\r\n");
  EXPECT_EQ(Entries(), 2u);
}

// The failure names the place that asked for the replacement, not one inside the channels
// (here the new file cannot be made: its directory is missing).
TEST_F(ChannelReplacementTest, ARefusedNewFileRaisesAsAnOpenAtTheCallersSite) {
  const std::source_location site = std::source_location::current();
  try {
    ChannelReplacement replacement(channels_, "NOWHERE\\LETTER.TXT", site);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_NE(f.number(), 0);
    EXPECT_EQ(f.where().segment, LocationOf(site).segment);
    EXPECT_EQ(f.where().offset, LocationOf(site).offset);
  }
  EXPECT_EQ(Entries(), 2u);
}

// The replacement's first step: what a channel still holds reaches its file before that file
// is written out to the disk, then the two named files are; a name the rules refuse is
// passed over (it fails where it is opened), and nothing else is flushed.
TEST(CloseAndFlush, WritesOutTheClosedChannelsFilesThenTheNamedOnes) {
  testing::FakeFileSystem files;
  files.files["/WORK/LETTER.TXT"] = "a darn letter\r\n";
  MemoryPool pool;
  ChannelTable channels(pool, files);
  channels.OpenChannel("open.txt", 3, ChannelMode::kWriting);
  channels.WriteLine(3, "held");
  CloseAndFlush(channels, {"letter.txt", "a*b", "notice.txt"});
  EXPECT_FALSE(channels.IsOpen(3));
  using Flushed = std::pair<std::string, std::optional<std::string>>;
  EXPECT_EQ(files.flushed, (std::vector<Flushed>{{"/WORK/OPEN.TXT", "held\r\n"},
                                                 {"/WORK/LETTER.TXT", "a darn letter\r\n"},
                                                 {"/WORK/NOTICE.TXT", std::nullopt}}));
}

}  // namespace
}  // namespace purgolix::io
