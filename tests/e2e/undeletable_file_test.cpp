// A file to process that cannot be deleted from where it lies: on a read-only medium, in a
// directory that refuses changes, kept by the sticky bit, or marked append-only or
// immutable. The replacement fails right after the banner, before it says a word or opens
// the replacement file, which a writable folder would let it create; nothing changes
// anywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"
#include "support/unprivileged_run.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kBanner = RunBannerOutput();

// A run that finds a bad word in LETTER.TXT; its replacement file does not exist.
void LayRun(const fs::path& dir, const std::string& replacement) {
  WriteFile(dir / "PURGOLIX.CFG", "letter.txt\r\n" + replacement + "\r\n");
  WriteFile(dir / "BADWORDS.CTL", "darn\r\n");
  WriteFile(dir / "LETTER.TXT", "a darn letter\r\n");
}

::testing::AssertionResult ReportedAfterTheBanner(const std::string& output, int exit_status,
                                                  const std::string& message) {
  if (exit_status != 0) return ::testing::AssertionFailure() << "exit " << exit_status;
  if (EndsWithReport(output, kBanner, message)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "not the report of \"" << message
         << "\" after the banner: " << ::testing::PrintToString(output);
}

// The replacement file's name leads off the medium, to the writable folder beside it.
TEST(UndeletableFile, OnAReadOnlyMediumIsPermissionDenied) {
  TmpfsDir disk("size=256k");
  if (!disk.refusal().empty()) GTEST_SKIP() << disk.refusal();
  LayRun(disk.path(), "..\\notice.txt");
  if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.refusal();
  const DirSnapshot before(disk.path());
  const FaultRunResult r = RunPurgolixFaulted(disk.path(), {});
  EXPECT_TRUE(ReportedAfterTheBanner(r.output, r.exit_status, "Permission denied"));
  EXPECT_TRUE(Unchanged(before, disk.path()));
  EXPECT_FALSE(fs::exists(disk.outside().path() / "NOTICE.TXT"));
}

// The folder may be read but not changed, by its owner (root's run is made an ordinary
// user's, since root may change it all the same); its subfolder OUT may be.
TEST(UndeletableFile, InADirectoryThatRefusesChangesIsPathFileAccessError) {
  if (!UnprivilegedRunRefusal().empty()) GTEST_SKIP() << UnprivilegedRunRefusal();
  ScratchDir dir;
  LayRun(dir.path(), "out\\notice.txt");
  fs::create_directory(dir.path() / "OUT");
  ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const DirSnapshot before(dir.path());
  const RunResult r = RunUnprivilegedIn(dir.path());
  EXPECT_TRUE(ReportedAfterTheBanner(r.output, r.exit_status, "Path/File access error"));
  EXPECT_TRUE(Unchanged(before, dir.path()));
  EXPECT_FALSE(fs::exists(dir.path() / "OUT" / "NOTICE.TXT"));
}

// An append-only or immutable mark set on a file or folder for the life of the object, and
// taken off again so that the scratch folder can be removed.
class Marked {
 public:
  Marked(const fs::path& path, int flag) : path_(path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
      refusal_ = std::string("the marks cannot be read here: ") + strerror(errno);
    } else if (flags |= flag; ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
      refusal_ = std::string(
                     "the mark is refused here (root on a file system that keeps it "
                     "is needed): ") +
                 strerror(errno);
    } else {
      original_ = flags & ~flag;
    }
    if (fd >= 0) close(fd);
  }
  ~Marked() {
    if (!refusal_.empty()) return;
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ioctl(fd, FS_IOC_SETFLAGS, &original_);
      close(fd);
    }
  }
  Marked(const Marked&) = delete;
  Marked& operator=(const Marked&) = delete;

  const std::string& refusal() const { return refusal_; }

 private:
  fs::path path_;
  int original_ = 0;
  std::string refusal_;
};

struct MarkCase {
  const char* what;
  const char* marked;  // the file's name, or "" for the folder
  int flag;
};

// Removing a name from an append-only folder, or removing an append-only or immutable file,
// is refused to root as well; an immutable folder refuses every change.
TEST(UndeletableFile, MarkedAppendOnlyOrImmutableIsPathFileAccessError) {
  for (const MarkCase& c : {MarkCase{"append-only folder", "", FS_APPEND_FL},
                            MarkCase{"immutable folder", "", FS_IMMUTABLE_FL},
                            MarkCase{"append-only file", "LETTER.TXT", FS_APPEND_FL},
                            MarkCase{"immutable file", "LETTER.TXT", FS_IMMUTABLE_FL}}) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    LayRun(dir.path(), "notice.txt");
    const Marked mark(dir.path() / c.marked, c.flag);
    if (!mark.refusal().empty()) GTEST_SKIP() << mark.refusal();
    const DirSnapshot before(dir.path());
    const RunResult r = RunPurgolix(dir.path());
    EXPECT_TRUE(ReportedAfterTheBanner(r.output, r.exit_status, "Path/File access error"));
    EXPECT_TRUE(Unchanged(before, dir.path()));
  }
}

// In a sticky folder (mode 1777, root's) a file of one user may be removed by that user,
// the folder's owner or root, never by a third user, who may still create files there.
TEST(UndeletableFile, KeptByTheStickyBitFromAThirdUserIsPathFileAccessError) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: files of two other users cannot be made";
  ScratchDir dir;
  LayRun(dir.path(), "notice.txt");
  constexpr uid_t kFileOwner = kUnprivilegedUser + 1000;
  ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
  ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
  ASSERT_EQ(chown((dir.path() / "LETTER.TXT").c_str(), kFileOwner, kFileOwner), 0);
  ASSERT_EQ(chmod((dir.path() / "LETTER.TXT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  const DirSnapshot before(dir.path());
  const RunResult r = RunUnprivilegedIn(dir.path());
  EXPECT_TRUE(ReportedAfterTheBanner(r.output, r.exit_status, "Path/File access error"));
  EXPECT_TRUE(Unchanged(before, dir.path()));
  // The file's owner may remove it: the run goes through.
  ASSERT_EQ(chown((dir.path() / "LETTER.TXT").c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  EXPECT_EQ(RunUnprivilegedIn(dir.path()).output,
            kBanner + "Replacing File, Please Wait...Done!\r\n");
}

}  // namespace
}  // namespace purgolix::testing
