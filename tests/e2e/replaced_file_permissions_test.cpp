// The replaced file keeps what the host knows of the file it replaces (its permission bits,
// owner and group), and a replacement file that may not be read is "Permission denied".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/fault_fixtures.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"
#include "support/strace_run.hpp"
#include "support/unprivileged_run.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kReplacing = RunBannerOutput() + "Replacing File, Please Wait...";
constexpr const char* kLetter = "a darn letter\r\n";
constexpr const char* kNotice = "withdrawn\r\n";

void LayScreeningRun(const ScratchDir& dir) {
  dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("LETTER.TXT", kLetter);
  dir.Write("NOTICE.TXT", kNotice);
}

struct stat Facts(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

struct ModeCase {
  mode_t mode;
  uid_t owner;  // given to the letter when the test runs as root
  gid_t group;
};

TEST(ReplacedFile, KeepsThePermissionBitsOwnerAndGroupOfTheFileItReplaces) {
  const bool root = geteuid() == 0;
  for (const ModeCase& c :
       {ModeCase{0600, 0, 0}, ModeCase{0640, 1234, 5678}, ModeCase{0604, 0, 5678},
        ModeCase{0755, 4321, 0}, ModeCase{0666, 0, 0}}) {
    SCOPED_TRACE(::testing::Message()
                 << std::oct << c.mode << std::dec << " " << c.owner << ":" << c.group);
    ScratchDir dir;
    LayScreeningRun(dir);
    const fs::path letter = dir.path() / "LETTER.TXT";
    if (root) {
      ASSERT_EQ(chown(letter.c_str(), c.owner, c.group), 0);
    }
    ASSERT_EQ(chmod(letter.c_str(), c.mode), 0);
    const struct stat old_facts = Facts(letter);
    const RunResult r = RunPurgolix(dir.path());
    EXPECT_EQ(r.output, kReplacing + "Done!\r\n");
    EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
    const struct stat new_facts = Facts(letter);
    EXPECT_NE(new_facts.st_ino, old_facts.st_ino) << "a new file took the name";
    EXPECT_EQ(new_facts.st_mode & 07777, c.mode);
    EXPECT_EQ(new_facts.st_uid, old_facts.st_uid);
    EXPECT_EQ(new_facts.st_gid, old_facts.st_gid);
  }
}

// An ordinary user may not give a file away: the new file stays the runner's, and that is
// no failure. The permission bits are carried all the same.
TEST(ReplacedFile, OfAnotherOwnerBecomesTheOrdinaryRunnersOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: a file of another owner cannot be made";
  ScratchDir dir;
  LayScreeningRun(dir);
  ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
  const fs::path letter = dir.path() / "LETTER.TXT";
  ASSERT_EQ(chown(letter.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(letter.c_str(), 0666), 0);
  EXPECT_EQ(RunUnprivilegedIn(dir.path()).output, kReplacing + "Done!\r\n");
  EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
  const struct stat facts = Facts(letter);
  EXPECT_EQ(facts.st_uid, kUnprivilegedUser);
  EXPECT_EQ(facts.st_mode & 07777, 0666u);
}

// The mode is given to the copy last, just before it is written out and renamed: when the
// host refuses it, the copy is not put in place, never wider than the old file was. The old
// file stays as it was and no copy is left.
TEST(ReplacedFile, AModeThatCannotBeGivenLeavesTheOldFileAsItWas) {
  ScratchDir dir;
  LayScreeningRun(dir);
  ASSERT_EQ(chmod((dir.path() / "LETTER.TXT").c_str(), 0640), 0);
  const DirSnapshot before(dir.path());
  const auto r =
      RunPurgolixStraced(dir.path(), {"-e", "trace=fchmod", "-e", "inject=fchmod:error=EIO"});
  if (!r) GTEST_SKIP() << "strace is not installed";
  if (r->exit_status != 0) GTEST_SKIP() << "strace cannot trace the run here";
  EXPECT_TRUE(EndsWithReport(r->output, kReplacing, "Device I/O error"))
      << ::testing::PrintToString(r->output);
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

// The replacement file is opened for writing alone when reading is refused (mode 0200 to an
// ordinary user): the copy's first read is refused, an access error that is neither a lock
// nor a sharing violation, and nothing is replaced.
TEST(ReplacementFile, ThatMayNotBeReadIsAnAccessError) {
  if (!UnprivilegedRunRefusal().empty()) GTEST_SKIP() << UnprivilegedRunRefusal();
  ScratchDir dir;
  LayScreeningRun(dir);
  ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
  ASSERT_EQ(chmod((dir.path() / "NOTICE.TXT").c_str(), 0200), 0);
  const DirSnapshot before(dir.path());
  // As root, the run becomes the unprivileged user, who may not read the file.
  const RunResult r = RunUnprivilegedIn(dir.path());
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(EndsWithReport(r.output, kReplacing, "Path/File access error"))
      << ::testing::PrintToString(r.output);
  EXPECT_TRUE(Unchanged(before, dir.path()));
  EXPECT_FALSE(HasTemporaryFile(dir.path()));
}

}  // namespace
}  // namespace purgolix::testing
