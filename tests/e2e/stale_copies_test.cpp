// Copies that runs killed outright left beside the file to process: the next replacing run
// removes those, and nothing else that merely looks like one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/run_binary.hpp"
#include "support/unprivileged_run.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kReplaced = RunBannerOutput() + "Replacing File, Please Wait...Done!\r\n";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

void LayReplacingRun(const ScratchDir& dir) {
  dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("LETTER.TXT", "What a darn fine day.\r\n");
  dir.Write("NOTICE.TXT", kNotice);
}

std::vector<std::string> Copies(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with(".PURGOLIX.")) names.push_back(name);
  }
  return names;
}

// The id of a process that has ended and been reaped: no process has it now.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// SIGKILL cannot be caught: a run killed once its copy is whole on the disk leaves the copy.
// The next run in the directory removes it and makes its own.
TEST(StaleCopies, TheCopyOfARunKilledOutrightIsRemovedByTheNextRun) {
  ScratchDir dir;
  LayReplacingRun(dir);
  FaultRun killed;
  killed.signal = SIGKILL;
  killed.signal_at_return_of = SyscallPoint{SYS_fsync, ".PURGOLIX."};  // before its rename
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), killed);
  if (!r.traced) GTEST_SKIP() << "the run cannot be traced here";
  ASSERT_EQ(r.term_signal, SIGKILL);
  ASSERT_EQ(Copies(dir.path()).size(), 1u);
  ASSERT_EQ(dir.Read(Copies(dir.path())[0]), kNotice);

  const RunResult next = RunPurgolix(dir.path());
  EXPECT_EQ(next.output, kReplaced);
  EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
  EXPECT_EQ(Copies(dir.path()), std::vector<std::string>{});
}

// Only a regular file named exactly as a copy, whose process is gone and that no run holds,
// is removed; of another owner only by a run that may give files away (root), as such a run
// gives its copy the owner of the file it replaces.
TEST(StaleCopies, OnlyTheCopiesOfRunsThatAreGoneAreRemoved) {
  ScratchDir dir;
  LayReplacingRun(dir);
  const std::string gone = std::to_string(GonePid());
  const std::string running = std::to_string(getpid());
  const std::string copy = ".PURGOLIX." + gone + ".";
  std::vector<std::string> removed = {copy + "0", copy + "99", copy + "100"};
  for (const std::string& name : removed) dir.Write(name, kNotice);
  std::vector<std::string> kept = {
      copy + "00",
      copy + "+1",
      ".PURGOLIX.0" + gone + ".0",
      ".PURGOLIX." + gone,
      copy + "0.bak",
      ".purgolix." + gone + ".0",
      copy + "-1",
      ".PURGOLIX." + running + ".0",
  };
  for (const std::string& name : kept) dir.Write(name, kNotice);
  fs::create_directory(dir.path() / (copy + "1"));
  kept.push_back(copy + "1");
  dir.Write("TARGET", kNotice);
  fs::create_symlink(dir.path() / "TARGET", dir.path() / (copy + "2"));
  kept.push_back(copy + "2");
  dir.Write(copy + "3", kNotice);
  const bool chowned =
      chown((dir.path() / (copy + "3")).c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) == 0;
  if (chowned) removed.push_back(copy + "3");
  // A run in another process namespace, where its id means nothing, holds its copy locked.
  dir.Write(copy + "4", kNotice);
  const LockHolder holder(dir.path() / (copy + "4"), LockKind::kOfdWrite);
  ASSERT_TRUE(holder.holding());
  kept.push_back(copy + "4");

  EXPECT_EQ(RunPurgolix(dir.path()).output, kReplaced);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / name))) << name;
  }
  EXPECT_EQ(dir.Read("TARGET"), kNotice);
  if (!chowned) GTEST_SKIP() << "not root: a file of another owner cannot be made";
}

// An ordinary user's run never removes a copy of another owner's, stale as it may be.
TEST(StaleCopies, AnOrdinaryRunKeepsAnotherOwnersCopy) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: a file of another owner cannot be made";
  ScratchDir dir;
  LayReplacingRun(dir);
  const std::string copy = ".PURGOLIX." + std::to_string(GonePid()) + ".0";
  dir.Write(copy, kNotice);
  ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
  ASSERT_EQ(chown((dir.path() / copy).c_str(), 0, 0), 0);
  EXPECT_EQ(RunUnprivilegedIn(dir.path()).output, kReplaced);
  EXPECT_EQ(Copies(dir.path()), std::vector<std::string>{copy});
}

// A run as root gives its copy the owner of the file it replaces just before the rename;
// killed there, it leaves a copy of that owner, which the next run of root, or of that
// owner, removes.
TEST(StaleCopies, ACopyARootRunGaveAwayIsRemovedByTheNextRunOfEither) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: a copy of another owner cannot be made";
  for (const bool next_by_owner : {false, true}) {
    SCOPED_TRACE(next_by_owner ? "the owner's run" : "root's run");
    ScratchDir dir;
    LayReplacingRun(dir);
    ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
    FaultRun killed;
    killed.signal = SIGKILL;
    killed.signal_at_return_of = SyscallPoint{SYS_fsync, ".PURGOLIX."};
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), killed);
    if (!r.traced) GTEST_SKIP() << "the run cannot be traced here";
    ASSERT_EQ(r.term_signal, SIGKILL);
    ASSERT_EQ(Copies(dir.path()).size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat((dir.path() / Copies(dir.path())[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUnprivilegedUser);

    const RunResult next = next_by_owner ? RunUnprivilegedIn(dir.path()) : RunPurgolix(dir.path());
    EXPECT_EQ(next.output, kReplaced);
    EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
    EXPECT_EQ(Copies(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace purgolix::testing
