// The replacement holds the directory of the file to process from the moment it makes the
// copy: a folder above it renamed meanwhile changes nothing, and a directory that is gone
// by the time of the rename is "Path not found". The copy never stays behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/fault_runner.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kReplacing = RunBannerOutput() + "Replacing File, Please Wait...";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

// The run's state letter in /proc ('T' when stopped); empty once it is gone.
std::string StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? "" : line.substr(close + 2, 1);
}

// Waits until the run has stopped (a bounded wait: a hang guard, not a measure), does
// `change` to the world, and lets the run go on.
void ChangeWhileStopped(pid_t pid, const std::function<void()>& change) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (StateOf(pid) != "T" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(StateOf(pid), "T") << "the run never stopped";
  change();
  kill(pid, SIGCONT);
}

bool HasCopy(const fs::path& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().filename().string().starts_with(".PURGOLIX.")) return true;
  }
  return false;
}

// A run in FOLDER/WORK, stopped once its copy is whole and written out, just before the
// rename; `change` is done while it is stopped.
FaultRunResult RunChangedBeforeTheRename(const ScratchDir& scratch,
                                         const std::function<void()>& change) {
  const fs::path work = scratch.path() / "FOLDER" / "WORK";
  fs::create_directories(work);
  WriteFile(work / "PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  WriteFile(work / "BADWORDS.CTL", "darn\r\n");
  WriteFile(work / "LETTER.TXT", "What a darn fine day.\r\n");
  WriteFile(work / "NOTICE.TXT", kNotice);
  FaultRun run;
  run.signal = SIGSTOP;
  run.signal_at_return_of = SyscallPoint{SYS_fsync, ".PURGOLIX."};
  run.after_signal = [&](pid_t pid) { ChangeWhileStopped(pid, change); };
  return RunPurgolixFaulted(work, run);
}

TEST(HeldDirectory, AFolderAboveRenamedDuringTheCopyStillGetsItsFileReplaced) {
  ScratchDir scratch;
  const FaultRunResult r = RunChangedBeforeTheRename(
      scratch, [&] { fs::rename(scratch.path() / "FOLDER", scratch.path() / "RENAMED"); });
  if (!r.traced) GTEST_SKIP() << "the run cannot be traced here";
  ASSERT_TRUE(r.signal_sent);
  EXPECT_EQ(r.output, kReplacing + "Done!\r\n");
  const fs::path work = scratch.path() / "RENAMED" / "WORK";
  EXPECT_EQ(ReadFile(work / "LETTER.TXT"), kNotice);
  EXPECT_FALSE(HasCopy(work));
  EXPECT_FALSE(fs::exists(scratch.path() / "FOLDER"));
}

TEST(HeldDirectory, ADirectoryGoneBeforeTheRenameIsPathNotFound) {
  ScratchDir scratch;
  const FaultRunResult r =
      RunChangedBeforeTheRename(scratch, [&] { fs::remove_all(scratch.path() / "FOLDER"); });
  if (!r.traced) GTEST_SKIP() << "the run cannot be traced here";
  ASSERT_TRUE(r.signal_sent);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(EndsWithReport(r.output, kReplacing, "Path not found"))
      << ::testing::PrintToString(r.output);
  EXPECT_FALSE(fs::exists(scratch.path() / "FOLDER"));
}

}  // namespace
}  // namespace purgolix::testing
