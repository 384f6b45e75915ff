// The binary under the signals that end a process and with standard streams that are gone:
// nothing is left behind (no temporary file, no file changed), a closed output loses only the
// text, and a closed input at a prompt is the end of the input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ending_signals.hpp"
#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kBanner = RunBannerOutput();
const std::string kSetupBanner = SetupBannerOutput();
constexpr const char* kConfig = "letter.txt\r\nnotice.txt\r\n";
constexpr const char* kRudeLetter = "What a darn fine day.\r\n";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

void LayScreeningRun(const fs::path& dir) {
  WriteFile(dir / "PURGOLIX.CFG", kConfig);
  WriteFile(dir / "BADWORDS.CTL", "darn\r\n");
  WriteFile(dir / "LETTER.TXT", kRudeLetter);
  WriteFile(dir / "NOTICE.TXT", kNotice);
}

// ---- Signals ----

// The file to process is missing: its message, then the pause of one second, which the
// signal ends. The process ends as the signal would have ended it.
TEST(FaultSignal, DuringThePauseTheRunEndsAndLeavesNothingBehind) {
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    ScratchDir dir;
    LayScreeningRun(dir.path());
    fs::remove(dir.path() / "LETTER.TXT");
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.signal = s.number;
    run.signal_after = "File Not Found! Try Again...\r\n";
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    ASSERT_TRUE(r.signal_sent) << ::testing::PrintToString(r.output);
    EXPECT_EQ(r.term_signal, s.number);
    EXPECT_EQ(r.output, kBanner + "File Not Found! Try Again...\r\n");
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

// A signal at a given system call of the replacement: the new file being prepared goes
// with the process, and every file stays as it was.
void ExpectNothingLeftBySignalAt(const SyscallPoint& point) {
  for (const NamedSignal& s : EndingSignals()) {
    SCOPED_TRACE(s.name);
    ScratchDir dir;
    LayScreeningRun(dir.path());
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.signal = s.number;
    run.signal_at_return_of = point;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    if (!r.traced || r.exit_status == 124) GTEST_SKIP() << "the run cannot be traced here";
    ASSERT_TRUE(r.signal_sent) << ::testing::PrintToString(r.output);
    EXPECT_EQ(r.term_signal, s.number);
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

TEST(FaultSignal, DuringTheCopyTheNewFileIsRemoved) {
  ExpectNothingLeftBySignalAt({SYS_copy_file_range, ""});
}

// Fails while the new file is created before it is noted for removal: a signal that comes
// as its creation returns leaves it behind.
TEST(FaultSignal, RightAfterTheNewFileIsCreatedItIsRemovedToo) {
  ExpectNothingLeftBySignalAt({SYS_openat, ".PURGOLIX."});
}

// ---- The file-size limit ----

// A write past the limit (`ulimit -f`) is a full disk: the report, exit status 0 and no
// copy left, where the limit's signal would end the process in the middle of the copy.
TEST(FaultLimit, AWritePastTheFileSizeLimitIsAFullDisk) {
  struct Case {
    std::string name;
    bool with_config;
    rlim_t limit;
    std::string output_before;  // what comes before the report
  };
  const Case cases[] = {
      {"the replacement's copy", true, 4096, kBanner + "Replacing File, Please Wait..."},
      {"the configuration", false, 5,
       kSetupBanner + "File To Process: a.txt\r\nFile To Replace With: b.txt\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    LayScreeningRun(dir.path());
    WriteFile(dir.path() / "NOTICE.TXT", std::string(64 * 1024, 'n'));
    if (!c.with_config) fs::remove(dir.path() / "PURGOLIX.CFG");
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.input = "a.txt\r\nb.txt\r\n";
    run.file_size_limit = c.limit;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(EndsWithReport(r.output, c.output_before, "Disk full"))
        << ::testing::PrintToString(r.output);
    EXPECT_FALSE(HasTemporaryFile(dir.path()));
    if (c.with_config) {
      EXPECT_TRUE(Unchanged(before, dir.path()));
    } else {  // what reached the disk stays there
      EXPECT_EQ(dir.Read("PURGOLIX.CFG"), "a.txt");
    }
  }
}

// ---- Standard output gone ----

struct RoadCase {
  std::string name;
  bool with_config;
  bool with_letter;
  std::string config;
};

const std::vector<RoadCase> kRoads = {
    {"clean", true, true, "notice.txt\r\nnotice.txt\r\n"},  // the notice has no bad word
    {"replaced", true, true, kConfig},
    {"setup", false, true, kConfig},
    {"no file to process", true, false, kConfig},
    {"failure", true, true, "nodir\\letter.txt\r\nnotice.txt\r\n"},  // "Path not found"
};

void LayRoad(const fs::path& dir, const RoadCase& c) {
  LayScreeningRun(dir);
  if (c.with_config) {
    WriteFile(dir / "PURGOLIX.CFG", c.config);
  } else {
    fs::remove(dir / "PURGOLIX.CFG");
  }
  if (!c.with_letter) fs::remove(dir / "LETTER.TXT");
}

// What each road leaves: the replaced letter, or the configuration written; the rest as it
// was.
void ExpectRoadDone(const RoadCase& c, const ScratchDir& dir, const DirSnapshot& before) {
  if (c.name == "replaced") {
    EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
  } else if (c.name == "setup") {
    EXPECT_EQ(dir.Read("PURGOLIX.CFG"), "a.txt\r\nb.txt\r\n");
  } else {
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
  EXPECT_FALSE(HasTemporaryFile(dir.path()));
}

// Writes to a pipe whose reader has gone are lost, and so is everything when there is no
// standard output at all (the run's text must then not go into a file that the run opens
// and that takes the free descriptor 1): either way the run goes on to its end as usual.
TEST(FaultStream, WithoutAReaderOrWithoutAStandardOutputOnlyTheTextIsLost) {
  for (const StdoutKind kind : {StdoutKind::kBrokenPipe, StdoutKind::kClosed}) {
    for (const RoadCase& c : kRoads) {
      SCOPED_TRACE(std::string(c.name) +
                   (kind == StdoutKind::kClosed ? ", no output" : ", broken pipe"));
      ScratchDir dir;
      LayRoad(dir.path(), c);
      const DirSnapshot before(dir.path());
      FaultRun run;
      run.input = "a.txt\r\nb.txt\r\n";
      run.stdout_kind = kind;
      const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
      EXPECT_EQ(r.term_signal, 0);
      EXPECT_EQ(r.exit_status, 0);
      ExpectRoadDone(c, dir, before);
    }
  }
}

// The report of a failure raised while a file is open for writing (the probe holds the
// configuration open for appending when its second open runs out of handles) goes nowhere,
// and never into that file.
TEST(FaultStream, NoStandardOutputAndAFailureWithAFileOpenChangesNoFile) {
  SKIP_IF_SANITIZED();
  ScratchDir dir;
  LayScreeningRun(dir.path());
  const DirSnapshot before(dir.path());
  FaultRun run;
  run.stdout_kind = StdoutKind::kClosed;
  run.open_files_limit = 4;
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

// ---- Standard input gone ----

TEST(FaultStream, NoStandardInputAtAPromptIsInputPastEndOfFile) {
  ScratchDir dir;
  FaultRun run;
  run.close_stdin = true;
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(
      EndsWithReport(r.output, kSetupBanner + "File To Process: ", "Input past end of file"))
      << ::testing::PrintToString(r.output);
  EXPECT_FALSE(dir.Exists("PURGOLIX.CFG"));
}

}  // namespace
}  // namespace purgolix::testing
