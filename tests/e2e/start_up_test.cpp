// The program's start on a host that gives it little: standard descriptors closed where no
// null device can be opened, and an address space too small for the C runtime.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/run_binary.hpp"
#include "support/scratch_dir.hpp"

namespace purgolix::testing {
namespace {

constexpr const char* kConfig = "LETTER.TXT\r\nNOTICE.TXT\r\n";
constexpr const char* kRudeLetter = "What a darn fine day.\r\n";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

void LayScreeningRun(const ScratchDir& dir) {
  dir.Write("PURGOLIX.CFG", kConfig);
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("LETTER.TXT", kRudeLetter);
  dir.Write("NOTICE.TXT", kNotice);
}

// In the forked child: a mount namespace of its own with an empty tmpfs on /dev (no null
// device, no terminal), `handles` descriptors allowed, standard output closed and nothing
// else open above the standard three.
bool EnterBareContainer(const ScratchDir& dir, rlim_t handles) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0) return false;
  if (chdir(dir.path().c_str()) != 0) return false;
  const rlimit files{handles, handles};
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) return false;
  close_range(STDERR_FILENO + 1, ~0U, 0);
  close(STDOUT_FILENO);
  return true;
}

// With standard output closed and no /dev/null, descriptor 1 is held from the start: the
// first file opened gets a number of its own, and the screen and the failure report are
// lost, never written into the configuration or the replacement file. With three handles
// the probe's first open finds none (a report); with five the replacement finds no handle for its
// copy beside the directory and the replacement file (a report, nothing changed); with six
// it goes through.
TEST(StartUpDescriptors, AClosedOutputWithoutANullDeviceWritesIntoNoFile) {
  SKIP_IF_SANITIZED();
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs on /dev needs root";
  struct ContainerCase {
    rlim_t handles;
    bool replaced;
  };
  for (const ContainerCase& c :
       {ContainerCase{3, false}, ContainerCase{4, false}, ContainerCase{5, false},
        ContainerCase{6, true}, ContainerCase{8, true}}) {
    SCOPED_TRACE("handles " + std::to_string(c.handles));
    ScratchDir dir;
    LayScreeningRun(dir);
    const DirSnapshot before(dir.path());
    const RunResult r = RunPurgolixEntered([&] { return EnterBareContainer(dir, c.handles); });
    if (r.exit_status == 126) GTEST_SKIP() << "a mount namespace with a tmpfs on /dev is refused";
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(dir.Read("PURGOLIX.CFG"), kConfig);
    EXPECT_EQ(dir.Read("BADWORDS.CTL"), "darn\r\n");
    EXPECT_EQ(dir.Read("NOTICE.TXT"), kNotice);
    EXPECT_EQ(dir.Read("LETTER.TXT"), c.replaced ? kNotice : kRudeLetter);
    if (!c.replaced) {
      EXPECT_TRUE(Unchanged(before, dir.path()));
    }
    EXPECT_FALSE(HasTemporaryFile(dir.path()));
  }
}

// ---- The address space ----

const std::string kNoRoomToStart = "\r\nOut of memory\r\n";
constexpr rlim_t kKiB = 1024;

FaultRunResult RunWithAddressSpace(const ScratchDir& dir, rlim_t bytes) {
  FaultRun run;
  run.address_space_limit = bytes;
  return RunPurgolixFaulted(dir.path(), run);
}

bool Started(const FaultRunResult& r) { return r.output.starts_with(RunBannerOutput()); }

// The smallest address space, to a page, in which the run starts: its banner is shown.
rlim_t SmallestStart(const ScratchDir& dir) {
  constexpr rlim_t kPage = 4096;
  rlim_t refused = 0;
  rlim_t started = rlim_t{64} << 20;
  while (started - refused > kPage) {
    const rlim_t middle = (refused + started) / 2 / kPage * kPage;
    (Started(RunWithAddressSpace(dir, middle)) ? started : refused) = middle;
  }
  return started;
}

// Below the smallest address space in which the run starts, down to what the kernel needs
// to load the program at all (some hundreds of KiB less), the start is refused in the form
// the program promises: a line end, "Out of memory", a line end, status 0, nothing else.
// From there on up the run starts and ends by itself.
TEST(StartUpMemory, TooLittleAddressSpaceToStartIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__x86_64__)
  GTEST_SKIP() << "only the static x86-64 build checks its room before the C runtime starts";
#endif
  ScratchDir dir;
  LayScreeningRun(dir);
  dir.Write("LETTER.TXT", "What a fine day.\r\n");
  const DirSnapshot before(dir.path());
  const rlim_t start = SmallestStart(dir);
  for (const rlim_t below : {8 * kKiB, 64 * kKiB, 256 * kKiB, 448 * kKiB}) {
    SCOPED_TRACE("address space " + std::to_string(start - below));
    const FaultRunResult r = RunWithAddressSpace(dir, start - below);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output, kNoRoomToStart);
  }
  for (const rlim_t above : {0 * kKiB, 4 * kKiB, 64 * kKiB, 1024 * kKiB}) {
    SCOPED_TRACE("address space " + std::to_string(start + above));
    const FaultRunResult r = RunWithAddressSpace(dir, start + above);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(Started(r)) << ::testing::PrintToString(r.output);
  }
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

}  // namespace
}  // namespace purgolix::testing
