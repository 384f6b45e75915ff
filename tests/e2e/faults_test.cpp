// The binary on real file systems that fail it: a full disk, a read-only mount, read-only
// files, files locked by another process, directories given as files, too few file handles,
// files far too large, and too little of the host's memory. Every failing run ends with its
// failure report and exit status 0, and leaves every file exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/loop_volume.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kBanner = RunBannerOutput();
const std::string kSetupBanner = SetupBannerOutput();
const std::string kReplacing = kBanner + "Replacing File, Please Wait...";
constexpr const char* kConfig = "letter.txt\r\nnotice.txt\r\n";
constexpr const char* kWords = "darn\r\n";
constexpr const char* kRudeLetter = "What a darn fine day.\r\n";
constexpr const char* kCleanLetter = "What a fine day.\r\n";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

// The four files of a screening run that ends in a replacement (or not, with a clean letter).
void LayScreeningRun(const fs::path& dir, std::string_view letter) {
  WriteFile(dir / "PURGOLIX.CFG", kConfig);
  WriteFile(dir / "BADWORDS.CTL", kWords);
  WriteFile(dir / "LETTER.TXT", letter);
  WriteFile(dir / "NOTICE.TXT", kNotice);
}

// The run ended by itself, with exit status 0, its output `before` and then the report.
::testing::AssertionResult Reported(const FaultRunResult& r, const std::string& before,
                                    const std::string& message) {
  if (r.timed_out) return ::testing::AssertionFailure() << "the run did not end";
  if (r.term_signal != 0) return ::testing::AssertionFailure() << "signal " << r.term_signal;
  if (r.exit_status != 0) return ::testing::AssertionFailure() << "exit " << r.exit_status;
  if (!EndsWithReport(r.output, before, message)) {
    return ::testing::AssertionFailure() << "output is not the report of \"" << message
                                         << "\": " << ::testing::PrintToString(r.output);
  }
  return ::testing::AssertionSuccess();
}

// In the forked child: a process-id namespace and a mount namespace of its own, in which the
// run is process 1 and sees a /proc of that namespace. The child waits for the run and ends
// as it did. False when a step is refused.
bool EnterOwnProcessNamespace(const fs::path& dir) {
  if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return false;
  const pid_t run = fork();
  if (run < 0) return false;
  if (run > 0) {
    int status = 0;
    waitpid(run, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    return false;
  }
  return chdir(dir.c_str()) == 0;
}

#define SKIP_UNLESS_MOUNTED(disk) \
  if (!(disk).refusal().empty()) GTEST_SKIP() << (disk).refusal()

// ---- A full disk ----

TEST(FaultDiskFull, DuringTheReplacementTheFileToProcessSurvivesExactly) {
  TmpfsDir disk("size=256k");
  SKIP_UNLESS_MOUNTED(disk);
  LayScreeningRun(disk.path(), kRudeLetter);
  WriteFile(disk.path() / "NOTICE.TXT", std::string(64 << 10, 'n'));
  disk.FillUp("FILLER");
  const DirSnapshot before(disk.path());

  const FaultRunResult r = RunPurgolixFaulted(disk.path(), {});
  EXPECT_TRUE(Reported(r, kReplacing, "Disk full"));
  EXPECT_TRUE(Unchanged(before, disk.path()));
  EXPECT_FALSE(HasTemporaryFile(disk.path()));
}

TEST(FaultDiskFull, DuringTheSetupWriteWhatReachedTheDiskStays) {
  TmpfsDir disk("size=256k");
  SKIP_UNLESS_MOUNTED(disk);
  disk.FillUp("FILLER");
  const std::string filler = disk.Read("FILLER");

  FaultRun run;
  run.input = "letter.txt\r\nnotice.txt\r\n";
  const FaultRunResult r = RunPurgolixFaulted(disk.path(), run);
  EXPECT_TRUE(Reported(
      r, kSetupBanner + "File To Process: letter.txt\r\n" + "File To Replace With: notice.txt\r\n",
      "Disk full"));
  // The channel was created at the open; not a byte of it found room.
  ASSERT_TRUE(fs::exists(disk.path() / "PURGOLIX.CFG"));
  EXPECT_EQ(disk.Read("PURGOLIX.CFG"), "");
  EXPECT_TRUE(disk.Read("FILLER") == filler);
}

// Takes every inode that is left, so that not even an empty file can be created.
void UseUpInodes(const fs::path& dir) {
  for (int i = 0; i < 100000; ++i) {
    const int fd =
        open((dir / ("I" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return;
    close(fd);
  }
}

// The roads of a run, each with one file taken away (or none) before the run.
struct RoadCase {
  std::string name;
  std::string removed;  // a file of LayScreeningRun's that is not there; empty: none
  std::string config;   // the configuration
  std::string before_report;
};
const std::vector<RoadCase> kCreatingRoads = {
    {"no configuration", "PURGOLIX.CFG", kConfig, ""},
    {"no file to process", "", "absent.txt\r\nnotice.txt\r\n", kBanner},
    {"no word list", "BADWORDS.CTL", kConfig, kBanner},
    // The new file to process is prepared beside the old one, so it needs an entry too.
    {"replacement", "", kConfig, kReplacing},
};

void LayRoad(const fs::path& dir, const RoadCase& c, std::string_view letter) {
  LayScreeningRun(dir, letter);
  WriteFile(dir / "PURGOLIX.CFG", c.config);
  if (!c.removed.empty()) fs::remove(dir / c.removed);
}

// No room for another directory entry when a file is created: "Too many files".
TEST(FaultNoInodes, CreatingAFileIsTooManyFiles) {
  for (const RoadCase& c : kCreatingRoads) {
    SCOPED_TRACE(c.name);
    TmpfsDir disk("size=256k,nr_inodes=16");
    SKIP_UNLESS_MOUNTED(disk);
    LayRoad(disk.path(), c, kRudeLetter);
    UseUpInodes(disk.path());
    const DirSnapshot before(disk.path());
    const FaultRunResult r = RunPurgolixFaulted(disk.path(), {});
    EXPECT_TRUE(Reported(r, c.before_report, "Too many files"));
    EXPECT_TRUE(Unchanged(before, disk.path()));
  }
}

// ---- A read-only mount ----

TEST(FaultReadOnlyMount, FilesWithTextAreProbedPresent) {
  TmpfsDir disk("size=256k");
  SKIP_UNLESS_MOUNTED(disk);
  LayScreeningRun(disk.path(), kCleanLetter);
  if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.refusal();
  const DirSnapshot before(disk.path());
  const FaultRunResult r = RunPurgolixFaulted(disk.path(), {});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, kBanner + "No Bad Words Found!\r\n");
  EXPECT_TRUE(Unchanged(before, disk.path()));
}

// A missing file cannot be created there, and the replacement cannot prepare its new file:
// both are the write-protected medium's "Permission denied".
TEST(FaultReadOnlyMount, CreatingAFileIsPermissionDenied) {
  for (const RoadCase& c : kCreatingRoads) {
    SCOPED_TRACE(c.name);
    TmpfsDir disk("size=256k");
    SKIP_UNLESS_MOUNTED(disk);
    LayRoad(disk.path(), c, kRudeLetter);
    if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.refusal();
    const DirSnapshot before(disk.path());
    FaultRun run;
    run.input = "a.txt\r\nb.txt\r\n";
    const FaultRunResult r = RunPurgolixFaulted(disk.path(), run);
    // The file to process cannot be deleted from this medium: that fails before the
    // replacement says a word.
    const std::string& before_report = c.name == "replacement" ? kBanner : c.before_report;
    EXPECT_TRUE(Reported(r, before_report, "Permission denied"));
    EXPECT_TRUE(Unchanged(before, disk.path()));
  }
}

// ---- Files refused by their kind or their holder ----

struct FileCase {
  std::string name;
  std::string file;  // the file of LayScreeningRun's that is refused
  std::string before_report;
};

const std::vector<FileCase> kEachFile = {
    {"Configuration", "PURGOLIX.CFG", ""},
    {"FileToProcess", "LETTER.TXT", kBanner},
    {"WordList", "BADWORDS.CTL", kBanner},
    {"Replacement", "NOTICE.TXT", kReplacing},
};

void TakeWriteBits(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// A read-only file stays read-only on a read-only mount: the probe's append open is refused
// for the file itself, not let through as a read on the medium.
TEST(FaultReadOnlyMount, AReadOnlyFileIsPathFileAccessError) {
  for (const FileCase& c : kEachFile) {
    if (c.file == "NOTICE.TXT") continue;
    SCOPED_TRACE(c.name);
    TmpfsDir disk("size=256k");
    SKIP_UNLESS_MOUNTED(disk);
    LayScreeningRun(disk.path(), kRudeLetter);
    TakeWriteBits(disk.path() / c.file);
    if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.refusal();
    const DirSnapshot before(disk.path());
    const FaultRunResult r = RunPurgolixFaulted(disk.path(), {});
    EXPECT_TRUE(Reported(r, c.before_report, "Path/File access error"));
    EXPECT_TRUE(Unchanged(before, disk.path()));
  }
}

// A file without its owner's write bit is read-only, for root as well: the probe's append
// open is refused with "Path/File access error". The replacement file is only read, so a
// read-only one is copied (the replacement tests show that); it is not among these.
TEST(FaultReadOnlyFile, TheProbeIsPathFileAccessError) {
  for (const FileCase& c : kEachFile) {
    if (c.file == "NOTICE.TXT") continue;
    ScratchDir dir;
    LayScreeningRun(dir.path(), kRudeLetter);
    TakeWriteBits(dir.path() / c.file);
    const DirSnapshot before(dir.path());
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), {});
    EXPECT_TRUE(Reported(r, c.before_report, "Path/File access error")) << c.name;
    EXPECT_TRUE(Unchanged(before, dir.path())) << c.name;
  }
}

// A directory where a file is expected is refused access in every mode.
TEST(FaultDirectoryName, IsPathFileAccessError) {
  for (const FileCase& c : kEachFile) {
    ScratchDir dir;
    LayScreeningRun(dir.path(), kRudeLetter);
    fs::remove(dir.path() / c.file);
    fs::create_directory(dir.path() / c.file);
    const DirSnapshot before(dir.path());
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), {});
    EXPECT_TRUE(Reported(r, c.before_report, "Path/File access error")) << c.name;
    EXPECT_TRUE(Unchanged(before, dir.path())) << c.name;
  }
}

struct LockCase {
  LockKind kind;
  const char* kind_name;
};

const LockCase kLockKinds[] = {
    {LockKind::kFlockExclusive, "flock exclusive"}, {LockKind::kFlockShared, "flock shared"},
    {LockKind::kFcntlWrite, "fcntl write"},         {LockKind::kFcntlRead, "fcntl read"},
    {LockKind::kOfdWrite, "open file write"},       {LockKind::kOfdRead, "open file read"}};

// A lock that another process holds, of any kind, is a sharing violation: "Permission
// denied", also for the replacement file, which is only read.
TEST(FaultLockedFile, IsPermissionDenied) {
  for (const FileCase& c : kEachFile) {
    for (const LockCase& lock : kLockKinds) {
      ScratchDir dir;
      LayScreeningRun(dir.path(), kRudeLetter);
      const DirSnapshot before(dir.path());
      const LockHolder holder(dir.path() / c.file, lock.kind);
      ASSERT_TRUE(holder.holding()) << lock.kind_name;
      const FaultRunResult r = RunPurgolixFaulted(dir.path(), {});
      EXPECT_TRUE(Reported(r, c.before_report, "Permission denied"))
          << c.name << ", " << lock.kind_name;
      EXPECT_TRUE(Unchanged(before, dir.path())) << c.name << ", " << lock.kind_name;
    }
  }
}

// A btrfs volume gives its files a device number of its own, apart from their file
// system's: a lock there is seen all the same.
TEST(FaultLockedFile, OnABtrfsVolumeIsPermissionDenied) {
  const LoopVolume volume("btrfs");
  if (!volume.refusal().empty()) GTEST_SKIP() << volume.refusal();
  LayScreeningRun(volume.path(), kRudeLetter);
  const DirSnapshot before(volume.path());
  for (const LockCase& lock : kLockKinds) {
    const LockHolder holder(volume.path() / "LETTER.TXT", lock.kind);
    ASSERT_TRUE(holder.holding()) << lock.kind_name;
    const FaultRunResult r = RunPurgolixFaulted(volume.path(), {});
    EXPECT_TRUE(Reported(r, kBanner, "Permission denied")) << lock.kind_name;
    EXPECT_TRUE(Unchanged(before, volume.path())) << lock.kind_name;
  }
}

// In a process-id namespace of its own, with its own /proc, the run sees the locks of a
// holder outside it: the answer never comes from a table of locks that lists only some.
TEST(FaultLockedFile, InAProcessNamespaceOfItsOwnIsPermissionDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "a process-id namespace needs root";
  for (const LockKind kind :
       {LockKind::kFlockExclusive, LockKind::kFlockShared, LockKind::kFcntlWrite}) {
    ScratchDir dir;
    LayScreeningRun(dir.path(), kRudeLetter);
    const DirSnapshot before(dir.path());
    const LockHolder holder(dir.path() / "LETTER.TXT", kind);
    ASSERT_TRUE(holder.holding());
    const RunResult r = RunPurgolixEntered([&dir] { return EnterOwnProcessNamespace(dir.path()); });
    if (r.exit_status == 126)
      GTEST_SKIP() << "a process-id namespace with its own /proc is refused";
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(EndsWithReport(r.output, kBanner, "Permission denied"))
        << ::testing::PrintToString(r.output);
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

// The leak check of a sanitised build cannot run in a traced process; the run is only looked
// at, so the check is left out there.
bool NoLeakCheckUnderTrace() {
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string all = std::string(options == nullptr ? "" : options) + ":detect_leaks=0";
  return setenv("ASAN_OPTIONS", all.c_str(), 1) == 0;
}

// The kernel's table of locks can keep its first reader waiting for tens of milliseconds: a
// run that meets no lock, replacing its file or not, never opens it.
TEST(FaultLockedFile, ARunThatMeetsNoLockNeverReadsTheTableOfLocks) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
  for (const char* letter : {kRudeLetter, kCleanLetter}) {
    ScratchDir dir;
    LayScreeningRun(dir.path(), letter);
    ScratchDir trace;
    const std::string trace_file = (trace.path() / "openat").string();
    const RunResult r = RunPurgolixEntered(
        [&dir] { return NoLeakCheckUnderTrace() && chdir(dir.path().c_str()) == 0; }, {},
        "/usr/bin/strace",
        {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", trace_file, PURGOLIX_BINARY});
    EXPECT_EQ(r.exit_status, 0);
    const std::string opens = ReadFile(trace_file);
    EXPECT_NE(opens.find("LETTER.TXT"), std::string::npos) << opens;
    EXPECT_EQ(opens.find("/proc/locks"), std::string::npos) << opens;
  }
}

// Out of file handles, an open fails by its mode: appending (the probe's first open) with
// "Path/File access error", reading (its second) with "File not found". A writing open would
// give "Too many files", but no road reaches one with fewer handles than the probe needed just
// before it. The dynamic loader needs one handle of its own to start the program at all;
// standard input is left closed for it, and the program fills that slot with the null device.
TEST(FaultFileHandles, AnOpenFailsAsItsModeGives) {
  SKIP_IF_SANITIZED();
  struct HandlesCase {
    rlim_t limit;
    bool close_stdin;
    const char* message;
  };
  for (const HandlesCase& c :
       {HandlesCase{3, true, "Path/File access error"}, HandlesCase{4, false, "File not found"}}) {
    SCOPED_TRACE(c.message);
    ScratchDir dir;
    LayScreeningRun(dir.path(), kRudeLetter);
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.open_files_limit = c.limit;
    run.close_stdin = c.close_stdin;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    EXPECT_TRUE(Reported(r, "", c.message));
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

// A first run's probe meets the same two opens for the missing configuration: with no handle
// free the appending open fails, with one free the reading open beside it. Neither leaves a
// configuration behind: the probe only asks whether the file could be created, and a run
// broken off while it asks has created nothing. With two free the dialogue writes it.
TEST(FaultFileHandles, AFirstRunsProbeCreatesNothingWhateverTheHandles) {
  SKIP_IF_SANITIZED();
  struct FirstRunCase {
    rlim_t limit;
    const char* message;  // nullptr: the dialogue runs to its end
  };
  for (const FirstRunCase& c :
       {FirstRunCase{3, "Path/File access error"}, FirstRunCase{4, "File not found"},
        FirstRunCase{5, nullptr}, FirstRunCase{6, nullptr}}) {
    SCOPED_TRACE("handles " + std::to_string(c.limit));
    ScratchDir dir;
    FaultRun run;
    run.open_files_limit = c.limit;
    run.input = "letter.txt\r\nnotice.txt\r\n";
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    if (c.message != nullptr) {
      EXPECT_TRUE(Reported(r, "", c.message));
      EXPECT_TRUE(fs::is_empty(dir.path()));
    } else {
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(dir.Read("PURGOLIX.CFG"), "letter.txt\r\nnotice.txt\r\n");
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
  }
}

// A replacement holds three handles at once: the replacement file, the directory of the file
// to process and the new file in it. With one fewer the new file cannot be made: the failure
// of its open, the file to process as it was and no copy left; with three a replacing run
// goes through.
TEST(FaultFileHandles, AReplacementNeedsThreeBesideTheStandardOnes) {
  SKIP_IF_SANITIZED();
  for (const rlim_t limit : {rlim_t{5}, rlim_t{6}}) {
    SCOPED_TRACE(limit);
    ScratchDir dir;
    LayScreeningRun(dir.path(), kRudeLetter);
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.open_files_limit = limit;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    EXPECT_EQ(r.exit_status, 0);
    if (limit == 5) {
      EXPECT_TRUE(Reported(r, kReplacing, "Path/File access error"));
      EXPECT_TRUE(Unchanged(before, dir.path()));
    } else {
      EXPECT_EQ(r.output, kReplacing + "Done!\r\n");
      EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
    }
  }
}

// ---- Files far too large ----

// Memory stays with the pool, far below the size of the file: the reader stops as soon as
// the pool says no, and never builds a line or the text on the host first. (A sanitised
// build's runtime takes some tens of MiB of its own.)
constexpr long kMemoryBoundKib = 64 << 10;

FaultRun MeasuredRun(std::chrono::seconds time_limit) {
  FaultRun run;
  run.time_limit = time_limit;
  run.measure_memory = CanMeasureMemory();
  return run;
}

::testing::AssertionResult MemoryBounded(const FaultRunResult& r) {
  if (r.max_rss_kib < 0) {
    std::printf("peak memory not measured: GNU time (/usr/bin/time) is not installed\n");
    return ::testing::AssertionSuccess();
  }
  if (r.max_rss_kib < kMemoryBoundKib) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "peak resident memory " << r.max_rss_kib << " KiB";
}

// A file of `size` bytes: `text` at its start, the rest a hole that reads as NUL bytes.
void PutSparse(const fs::path& path, std::string_view text, off_t size) {
  WriteFile(path, text);
  fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

TEST(FaultSize, AFileOfOneGibibyteIsOutOfStringSpaceAtOnce) {
  ScratchDir dir;
  LayScreeningRun(dir.path(), "");
  std::string lines;
  while (lines.size() < (1 << 20)) lines += "Some ordinary text of a letter, line after line.\r\n";
  PutSparse(dir.path() / "LETTER.TXT", lines, off_t{1} << 30);
  const DirSnapshot before(dir.path());
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), MeasuredRun(std::chrono::seconds(10)));
  EXPECT_TRUE(Reported(r, kBanner, "Out of string space"));
  EXPECT_TRUE(MemoryBounded(r));
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

TEST(FaultSize, OneLineOf100MegabytesIsOutOfStringSpaceAtOnce) {
  ScratchDir dir;
  LayScreeningRun(dir.path(), "");
  {
    std::ofstream letter(dir.path() / "LETTER.TXT", std::ios::binary);
    const std::string block(1'000'000, 'x');
    for (int i = 0; i < 100; ++i)
      letter.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const DirSnapshot before(dir.path());
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), MeasuredRun(std::chrono::seconds(10)));
  EXPECT_TRUE(Reported(r, kBanner, "Out of string space"));
  EXPECT_TRUE(MemoryBounded(r));
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

// NUL bytes are dropped from lines, so 16 MiB of them read as one empty line: a scan text
// of one space, which holds no bad word.
TEST(FaultSize, ANulOnlyFileOfManyMegabytesIsOneEmptyLine) {
  ScratchDir dir;
  LayScreeningRun(dir.path(), "");
  PutSparse(dir.path() / "LETTER.TXT", "", off_t{16} << 20);
  const DirSnapshot before(dir.path());
  const FaultRunResult r = RunPurgolixFaulted(dir.path(), MeasuredRun(std::chrono::seconds(20)));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, kBanner + "No Bad Words Found!\r\n");
  EXPECT_TRUE(MemoryBounded(r));
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

// ---- The host's memory ----

// A word list that the pool takes but whose search needs some MiB of the host's memory: 480
// words of 110 letters that hardly share a start, and one of a single letter, which only
// the automaton searches. None of them is in the clean letter.
std::string WideWordList() {
  std::string list = "q\r\n";
  std::uint32_t state = 7;
  for (int word = 0; word < 480; ++word) {
    for (int letter = 0; letter < 110; ++letter) {
      state = state * 1664525u + 1013904223u;
      list += static_cast<char>('a' + (state >> 24) % 26);
    }
    list += "\r\n";
  }
  return list;
}

// An address space (ulimit -v) that the start finds room in, the search of that list not.
constexpr rlim_t kTightAddressSpace = rlim_t{4} << 20;

// The host's memory running out is "Out of memory", where it would end the process with an
// abort. With room, the same run ends as usual: the list itself fits the pool.
TEST(FaultHostMemory, RunningOutIsOutOfMemoryAndChangesNothing) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitised build needs far more address space than the limit allows";
#endif
  struct MemoryCase {
    const char* name;
    std::optional<rlim_t> address_space;
    bool runs_out;
  };
  const MemoryCase cases[] = {
      {"address space limited", kTightAddressSpace, true},
      {"room enough", std::nullopt, false},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    LayScreeningRun(dir.path(), kCleanLetter);
    dir.Write("BADWORDS.CTL", WideWordList());
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.address_space_limit = c.address_space;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    if (c.runs_out) {
      EXPECT_TRUE(Reported(r, kBanner, "Out of memory"));
    } else {
      EXPECT_EQ(r.output, kBanner + "No Bad Words Found!\r\n");
    }
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

}  // namespace
}  // namespace purgolix::testing
