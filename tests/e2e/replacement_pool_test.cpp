// The memory pool at the replacement: the replacement file's channel and the new file to
// process each take a channel's block, and both are held at once. A pool that holds the
// first but not the second ends the run with "Out of memory" and the file to process kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/fault_fixtures.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

// The pool's rules: 60,194 bytes in all; a text takes its length rounded up to even plus 2
// (the empty text nothing), the word list 4 bytes an entry plus 8, and a channel's block its
// 512-byte buffer, 19 bytes of bookkeeping and its file's full name.
constexpr std::size_t kPool = 60194;
constexpr std::size_t TextRoom(std::size_t length) {
  return length == 0 ? 0 : length + length % 2 + 2;
}
constexpr std::size_t ListRoom(std::size_t entries) { return 4 * entries + 8; }
constexpr std::size_t BlockRoom(std::size_t full_name) { return 512 + 19 + full_name; }

// The run's folder lies deeper than 64 characters, so its share of a full name is the 64
// that a current directory counts at most, wherever the scratch folder lies.
constexpr std::size_t kCurrentDirectoryShare = 64;
// The full name of a name given in the run's folder: "C:", the folder, "\" and the name.
constexpr std::size_t FullNameLength(std::string_view name) {
  return 2 + kCurrentDirectoryShare + 1 + name.size();
}

constexpr std::string_view kVersion = "1.10";
constexpr std::string_view kConfigName = "PURGOLIX.CFG";  // the two fixed names are texts too
constexpr std::string_view kWordListName = "BADWORDS.CTL";
constexpr std::string_view kProcessName = "A";  // its text "x", the scan text "x "
constexpr std::string_view kReplacementName =
    "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\R.TXT";
constexpr std::size_t kScanText = 2;

// What the replacement takes on top of what the run holds: the two blocks.
constexpr std::size_t kBothBlocks =
    BlockRoom(FullNameLength(kReplacementName)) + BlockRoom(FullNameLength(kProcessName));

// A word list of "x", which the letter holds, and filler words behind it that are never
// searched, so that the run holds all of the pool but `free` bytes once the list is loaded.
std::string WordList(std::size_t free) {
  constexpr std::size_t kFiller = 250;
  constexpr std::size_t kFillerRoom = TextRoom(kFiller) + 4;  // its text and its entry
  // The version text, the fixed names, the two names, the scan text, the list's own 8 bytes
  // and "x".
  const std::size_t held = TextRoom(kVersion.size()) + TextRoom(kConfigName.size()) +
                           TextRoom(kWordListName.size()) + TextRoom(kProcessName.size()) +
                           TextRoom(kReplacementName.size()) + TextRoom(kScanText) + ListRoom(1) +
                           TextRoom(1);
  std::size_t rest = kPool - free - held;
  std::string list = "x\r\n";
  while (rest >= kFillerRoom + 8) {
    list += std::string(kFiller, 'q') + "\r\n";
    rest -= kFillerRoom;
  }
  // The last word takes what is left: an even room of 8 bytes or more is a text of rest - 6.
  return list + std::string(rest - 6, 'q') + "\r\n";
}

// A DOS name given in `dir` as the host path it names there.
fs::path InFolder(const fs::path& dir, std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return dir / path;
}

// The run's files in `dir`, the word list leaving `free` bytes of the pool.
void LayRun(const fs::path& dir, std::size_t free) {
  const fs::path replacement = InFolder(dir, kReplacementName);
  fs::create_directories(replacement.parent_path());
  WriteFile(replacement, "rep");
  WriteFile(InFolder(dir, kProcessName), "x\r\n");
  WriteFile(dir / "PURGOLIX.CFG",
            std::string(kProcessName) + "\r\n" + std::string(kReplacementName) + "\r\n");
  WriteFile(dir / "BADWORDS.CTL", WordList(free));
}

struct RoomCase {
  std::string name;
  std::size_t free;  // the pool's room once the word list is loaded
  bool replaced;
};

TEST(ReplacementPool, HoldsBothChannelBlocksAtOnce) {
  const std::string replacing = RunBannerOutput() + "Replacing File, Please Wait...";
  for (const RoomCase& c : {RoomCase{"room for both blocks", kBothBlocks, true},
                            RoomCase{"room for all but two bytes", kBothBlocks - 2, false}}) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path dir = scratch.path() / std::string(kCurrentDirectoryShare, 'w');
    LayRun(dir, c.free);
    const RunResult r = RunPurgolix(dir);
    EXPECT_EQ(r.exit_status, 0);
    if (c.replaced) {
      EXPECT_EQ(r.output, replacing + "Done!\r\n");
      EXPECT_EQ(ReadFile(InFolder(dir, kProcessName)), "rep");
    } else {
      EXPECT_TRUE(EndsWithReport(r.output, replacing, "Out of memory"))
          << ::testing::PrintToString(r.output);
      EXPECT_EQ(ReadFile(InFolder(dir, kProcessName)), "x\r\n");
      EXPECT_EQ(ReadFile(InFolder(dir, kReplacementName)), "rep");
      EXPECT_FALSE(HasTemporaryFile(dir));
    }
  }
}

}  // namespace
}  // namespace purgolix::testing
