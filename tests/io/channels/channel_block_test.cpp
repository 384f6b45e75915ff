// The room an open channel takes in the pool: its block, its bookkeeping and its full name,
// with the current directory counted at most 64 characters however deep it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/memory_pool.hpp"
#include "platform/files/file_system.hpp"
#include "support/scratch_cwd.hpp"

namespace purgolix::io {
namespace {
namespace fs = std::filesystem;

std::size_t ChargeOfOpening(const fs::path& dir) {
  const testing::InDirectory in(dir);
  MemoryPool pool;
  ChannelTable channels(pool, platform::HostFileSystem());
  channels.OpenChannel("in.txt", 1, ChannelMode::kWriting);
  const std::size_t used = pool.used();
  channels.CloseChannels({});
  return used;
}

TEST(ChannelBlock, ChargesTheCurrentDirectoryAtMost64Characters) {
  constexpr std::size_t kBlock = TextChannel::kBlockSize + TextChannel::kBookkeeping;
  const std::size_t kName = std::string("\\IN.TXT").size();
  const testing::ScratchDir scratch;
  const std::size_t base = scratch.path().string().size();
  ASSERT_LT(base, 60u) << "the scratch directory itself must be short";
  // Extra characters of directory below the scratch directory, each level "/" and a name.
  for (const std::size_t extra : std::vector<std::size_t>{0, 64 - base, 65 - base, 300}) {
    // Levels of at most 100: "/" and 99 characters.
    SCOPED_TRACE(base + extra);
    fs::path dir = scratch.path();
    for (std::size_t left = extra; left > 0; left -= std::min<std::size_t>(left, 100)) {
      dir /= std::string(std::min<std::size_t>(left, 100) - 1, 'd');
    }
    fs::create_directories(dir);
    ASSERT_EQ(dir.string().size(), base + extra);
    const std::size_t directory = dir.string().size();
    EXPECT_EQ(ChargeOfOpening(dir), kBlock + 2 + std::min<std::size_t>(directory, 64) + kName);
  }
}

}  // namespace
}  // namespace purgolix::io
