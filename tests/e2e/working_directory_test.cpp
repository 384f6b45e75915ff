// The run in working directories out of the ordinary: one the host cannot name (deleted, or
// deeper than its path limit), one whose name holds bytes a DOS name may not, and deep ones.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/jail.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kBanner = RunBannerOutput();
const std::string kSetupBanner = SetupBannerOutput();
const std::string kFirstRunInput = "letter.txt\rnotice.txt\r";
const std::string kFirstRunOutput =
    kSetupBanner + "File To Process: letter.txt\r\nFile To Replace With: notice.txt\r\n" +
    "Purgolix! Has been configured. Thankyou For Trying Purgolix!\r\n";
const std::string kConfig = "letter.txt\r\nnotice.txt\r\n";
const std::string kNotice = "This letter was withdrawn.\r\n";
const std::string kReplaced = kBanner + "Replacing File, Please Wait...Done!\r\n";

void LayScreeningRun(const fs::path& dir) {
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"PURGOLIX.CFG", kConfig},
                                    {"BADWORDS.CTL", "darn\r\n"},
                                    {"LETTER.TXT", "a darn letter\r\n"},
                                    {"NOTICE.TXT", kNotice}}) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

// ---- A working directory that cannot be named ----

enum class Lost { kDeleted, kTooDeep };

struct LostCase {
  const char* name;
  Lost lost;
  bool screening;  // the jail's root holds a screening run's files, else it is empty
};

// In the jail, "/" is a scratch directory: were the run to fall back to it, the files it
// wrote or replaced there would show.
TEST(LostWorkingDirectory, IsDeviceUnavailableAndNothingIsWrittenAnywhere) {
  for (const LostCase& c : {LostCase{"deleted, first run", Lost::kDeleted, false},
                            LostCase{"deleted, screening run", Lost::kDeleted, true},
                            LostCase{"too deep, first run", Lost::kTooDeep, false},
                            LostCase{"too deep, screening run", Lost::kTooDeep, true}}) {
    SCOPED_TRACE(c.name);
    JailRoot jail;
    if (!jail.refusal().empty()) GTEST_SKIP() << jail.refusal();
    if (c.screening) LayScreeningRun(jail.path());
    const DeepDirectory deep(jail.path(), PATH_MAX);
    const DirSnapshot before(jail.path());
    const auto enter = [&] {
      if (!jail.Enter()) return false;
      if (c.lost == Lost::kTooDeep) return deep.Enter("/");
      return mkdir("/gone", 0755) == 0 && chdir("/gone") == 0 && rmdir("/gone") == 0;
    };
    const RunResult r = RunPurgolixEntered(enter, kFirstRunInput, JailRoot::Binary());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(EndsWithReport(r.output, "", "Device unavailable"))
        << ::testing::PrintToString(r.output);
    EXPECT_TRUE(Unchanged(before, jail.path()));
    EXPECT_TRUE(deep.DeepestIsEmpty());
  }
}

// ---- The working directory's own name ----

// Each name holds what a DOS name part may not: none of it is split, folded or refused.
TEST(WorkingDirectoryName, IsTakenAsItStands) {
  for (const std::string name :
       {"back\\slash", "a:b", "star*and?mark", "semi;plus+eq=[br]|bar", "quote\"lt<gt>",
        "high\x82\xff", " spaced out ", "many.dots.in.it", ".hidden", "...", "lower", "\x01\x1f"}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    ScratchDir scratch;
    const fs::path dir = scratch.path() / name;
    fs::create_directory(dir);
    EXPECT_EQ(RunPurgolix(dir, kFirstRunInput).output, kFirstRunOutput);
    std::ifstream config(dir / "PURGOLIX.CFG", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(config), {}), kConfig);
    LayScreeningRun(dir);
    EXPECT_EQ(RunPurgolix(dir).output, kReplaced);
    std::ifstream letter(dir / "LETTER.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(letter), {}), kNotice);
  }
}

// ---- Deep working directories ----

// A directory of `length` characters under the scratch directory, made of levels of at most
// 200.
fs::path DirectoryOfLength(const fs::path& base, std::size_t length) {
  fs::path dir = base;
  std::size_t made = base.string().size();
  while (made < length) {
    const std::size_t level = std::min<std::size_t>(200, length - made - 1);
    dir /= std::string(std::max<std::size_t>(level, 1), 'd');
    made = dir.string().size();
  }
  fs::create_directories(dir);
  return dir;
}

// However deep, the current directory counts 64 characters of its own toward the limit of
// 129: both runs go through, and a relative name reaches the limit exactly where it would in
// a directory of 64 characters.
TEST(DeepWorkingDirectory, CountsAtMost64CharactersAndTheToolRuns) {
  for (const std::size_t length : std::vector<std::size_t>{65, 115, 129, 300, 1000, 4000}) {
    SCOPED_TRACE(length);
    ScratchDir scratch;
    const fs::path dir = DirectoryOfLength(scratch.path(), length);
    ASSERT_GE(dir.string().size(), length);
    EXPECT_EQ(RunPurgolix(dir, kFirstRunInput).output, kFirstRunOutput);
    LayScreeningRun(dir);
    EXPECT_EQ(RunPurgolix(dir).output, kReplaced);

    // "C:" and 64 characters, then 6 levels of 9 and a name of 9 or 10 characters: 129 and
    // 130.
    fs::path nested = dir;
    std::string relative;
    for (int i = 0; i < 6; ++i) {
      nested /= "DDDDDDDD";
      relative += "DDDDDDDD\\";
    }
    fs::create_directories(nested);
    std::ofstream(nested / "ABCDEF.X", std::ios::binary) << "a darn letter\r\n";
    std::ofstream(dir / "PURGOLIX.CFG", std::ios::binary)
        << relative + "abcdef.x\r\nnotice.txt\r\n";
    EXPECT_EQ(RunPurgolix(dir).output, kReplaced);
    std::ofstream(dir / "PURGOLIX.CFG", std::ios::binary)
        << relative + "abcdefg.x\r\nnotice.txt\r\n";
    const RunResult refused = RunPurgolix(dir);
    EXPECT_TRUE(EndsWithReport(refused.output, kBanner, "Bad file name"))
        << ::testing::PrintToString(refused.output);
  }
}

}  // namespace
}  // namespace purgolix::testing
