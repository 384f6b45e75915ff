// The file to process has one name at every moment of a replacement: the old file, or the
// whole new one, never both and never neither, however the run ends and however many runs
// replace it at once. The unfinished copy is never open to more than the run's own user.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cctype>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_runner.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

constexpr const char* kLetter = "What a darn fine day.\r\n";
const std::string kNotice(100000, 'n');  // large enough to be copied in more than one step

void LayRun(const ScratchDir& dir) {
  dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("letter.txt", kLetter);
  dir.Write("NOTICE.TXT", kNotice);
}

// The entries of `dir` whose names are "letter.txt" in any spelling.
std::vector<std::string> LetterNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "letter.txt") names.push_back(name);
  }
  return names;
}

// The copies a run killed outright leaves, with their permission bits.
std::vector<mode_t> CopyModes(const fs::path& dir) {
  std::vector<mode_t> modes;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.path().filename().string().starts_with(".PURGOLIX.")) continue;
    struct stat st {};
    if (stat(entry.path().c_str(), &st) == 0) modes.push_back(st.st_mode & 07777);
  }
  return modes;
}

// The file-creation mask of the test process, given to the runs it starts, for one scope.
class CreationMask {
 public:
  explicit CreationMask(mode_t mask) : previous_(umask(mask)) {}
  ~CreationMask() { umask(previous_); }
  CreationMask(const CreationMask&) = delete;
  CreationMask& operator=(const CreationMask&) = delete;

 private:
  mode_t previous_;
};

// A kill that cannot be caught, at the return of each system call from the creation of the
// copy to the end of the run, in turn. A private letter (0600) under a mask that narrows
// nothing: a copy left behind was never readable or writable by anyone but its owner.
TEST(OneName, AKillAtAnyCallLeavesTheOldFileOrTheWholeNewOne) {
  const CreationMask open_to_all(0);
  bool past_the_end = false;
  int killed_new = 0;
  for (int after = 0; !past_the_end; ++after) {
    SCOPED_TRACE(::testing::Message() << after << " calls after the copy's creation");
    ScratchDir dir;
    LayRun(dir);
    ASSERT_EQ(chmod((dir.path() / "letter.txt").c_str(), 0600), 0);
    FaultRun run;
    run.signal = SIGKILL;
    run.signal_at_return_of = SyscallPoint{SYS_openat, ".PURGOLIX.", after};
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    if (!r.traced) GTEST_SKIP() << "the run cannot be traced here";
    past_the_end = !r.signal_sent;
    ASSERT_EQ(LetterNames(dir.path()), std::vector<std::string>{"letter.txt"});
    const std::string content = dir.Read("letter.txt");
    EXPECT_TRUE(content == kLetter || content == kNotice) << content.size() << " bytes";
    if (content == kNotice) ++killed_new;
    for (const mode_t mode : CopyModes(dir.path())) EXPECT_EQ(mode & 0177, 0u) << std::oct << mode;
  }
  EXPECT_GT(killed_new, 0) << "no kill came after the rename";
}

// Each run renames its own complete copy over the one entry: whichever comes last, one name.
TEST(OneName, EightRunsSideBySideLeaveOneName) {
  constexpr int kRuns = 8;
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE(trial);
    ScratchDir dir;
    LayRun(dir);
    std::latch start(kRuns);
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.emplace_back([&] {
        start.arrive_and_wait();
        RunPurgolix(dir.path());
      });
    }
    for (std::thread& run : runs) run.join();
    EXPECT_EQ(LetterNames(dir.path()), std::vector<std::string>{"letter.txt"});
    EXPECT_EQ(dir.Read("letter.txt"), kNotice);
    EXPECT_TRUE(CopyModes(dir.path()).empty());
  }
}

}  // namespace
}  // namespace purgolix::testing
