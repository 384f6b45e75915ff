// A file to process that cannot be deleted from where it lies: on a read-only medium, or in
// a directory that refuses changes. The replacement fails right after the banner, before it
// says a word or opens the replacement file, which a writable folder would let it create;
// nothing changes anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace purgolix::testing
