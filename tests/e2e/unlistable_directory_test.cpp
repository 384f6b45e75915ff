// Names in a directory that may be entered and changed but not listed (mode 0333). A name
// spelled on disk as in the configuration is found without a listing; any other spelling
// could name a file that is there, so the run ends with the access error where it meets such
// a name: it never takes the file for missing, creates nothing and leaves every file as it
// was. The run is an ordinary user's: root could list the directory all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"
#include "support/unprivileged_run.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

constexpr const char* kLetter = "a darn letter\r\n";
constexpr const char* kNotice = "withdrawn\r\n";
const std::string kBanner = RunBannerOutput();
const std::string kReplacing = kBanner + "Replacing File, Please Wait...";

struct UnlistedCase {
  const char* rule;
  std::string configuration;
  std::string letter_on_disk;
  std::string notice_on_disk;  // below the directory, which has a folder "out"
  std::string output_before;   // the output up to the report, or the whole when it succeeds
  const char* report;          // nullptr: the file is replaced
};

TEST(UnlistableDirectory, ANameNotSpelledSoOnDiskIsAnAccessErrorAndNothingChanges) {
  const UnlistedCase cases[] = {
      {"the replacement file in another spelling", "LETTER.TXT\r\nNOTICE.TXT\r\n", "LETTER.TXT",
       "notice.txt", kReplacing, "Path/File access error"},
      {"the file to process in another spelling: the probe does not call it missing",
       "LETTER.TXT\r\nNOTICE.TXT\r\n", "letter.txt", "NOTICE.TXT", kBanner,
       "Path/File access error"},
      {"a folder on the replacement's path in another spelling",
       "LETTER.TXT\r\nOUT\\NOTICE.TXT\r\n", "LETTER.TXT", "out/NOTICE.TXT", kReplacing,
       "Path/File access error"},
      {"every name spelled so: replaced", "LETTER.TXT\r\nNOTICE.TXT\r\n", "LETTER.TXT",
       "NOTICE.TXT", kReplacing + "Done!\r\n", nullptr},
  };
  if (!UnprivilegedRunRefusal().empty()) GTEST_SKIP() << UnprivilegedRunRefusal();
  for (const UnlistedCase& c : cases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    dir.Write("PURGOLIX.CFG", c.configuration);
    dir.Write("BADWORDS.CTL", "darn\r\n");
    dir.Write(c.letter_on_disk, kLetter);
    fs::create_directory(dir.path() / "out");
    dir.Write(c.notice_on_disk, kNotice);
    ASSERT_NO_FATAL_FAILURE(GiveToUnprivilegedUser(dir.path()));
    const DirSnapshot before(dir.path());
    const DirSnapshot before_out(dir.path() / "out");
    ASSERT_EQ(chmod(dir.path().c_str(), 0333), 0);
    const RunResult r = RunUnprivilegedIn(dir.path());
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(r.exit_status, 0);
    if (c.report == nullptr) {
      EXPECT_EQ(r.output, c.output_before);
      EXPECT_EQ(dir.Read(c.letter_on_disk), kNotice);
      continue;
    }
    EXPECT_TRUE(EndsWithReport(r.output, c.output_before, c.report))
        << ::testing::PrintToString(r.output);
    EXPECT_TRUE(Unchanged(before, dir.path()));
    EXPECT_TRUE(Unchanged(before_out, dir.path() / "out"));
  }
}

}  // namespace
}  // namespace purgolix::testing
