// A limit on the size of files (ulimit -f) is a full disk: "Disk full", and a replacement
// that goes past it leaves the file to process exactly as it was and no copy behind. One
// that ends right on the limit is copied.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

TEST(FaultFileSizeLimit, IsDiskFull) {
  struct LimitCase {
    const char* name;
    bool configured;
    std::string input;
    std::string before_report;
  };
  const LimitCase cases[] = {
      {"the replacement's copy", true, "", RunBannerOutput() + "Replacing File, Please Wait..."},
      // The configuration "a", "b" takes 6 bytes; 5 are allowed.
      {"the configuration", false, "a\rb\r",
       SetupBannerOutput() + "File To Process: a\r\nFile To Replace With: b\r\n"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.configured) dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
    dir.Write("BADWORDS.CTL", "darn\r\n");
    dir.Write("LETTER.TXT", "What a darn fine day.\r\n");
    dir.Write("NOTICE.TXT", std::string(64 << 10, 'n'));
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.input = c.input;
    run.file_size_limit = 5;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(EndsWithReport(r.output, c.before_report, "Disk full"))
        << ::testing::PrintToString(r.output);
    EXPECT_FALSE(HasTemporaryFile(dir.path()));
    if (c.configured) {
      EXPECT_TRUE(Unchanged(before, dir.path()));
    }
  }
}

// A replacement that just fits the limit is copied whole; one byte more is a full disk,
// with the file to process as it was.
TEST(FaultFileSizeLimit, AReplacementOfExactlyTheLimitFitsAndOneByteMoreIsDiskFull) {
  struct FitCase {
    const char* name;
    rlim_t limit;
    std::size_t replacement_size;
    bool fits;
  };
  const FitCase cases[] = {
      {"exactly the limit", 1024, 1024, true},
      {"empty under a limit of 0", 0, 0, true},
      {"one byte past the limit", 1024, 1025, false},
  };
  const std::string replacing = RunBannerOutput() + "Replacing File, Please Wait...";
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
    dir.Write("BADWORDS.CTL", "darn\r\n");
    dir.Write("LETTER.TXT", "What a darn fine day.\r\n");
    const std::string notice(c.replacement_size, 'n');
    dir.Write("NOTICE.TXT", notice);
    const DirSnapshot before(dir.path());
    FaultRun run;
    run.file_size_limit = c.limit;
    const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(HasTemporaryFile(dir.path()));
    if (c.fits) {
      EXPECT_EQ(r.output, replacing + "Done!\r\n");
      EXPECT_EQ(dir.Read("LETTER.TXT"), notice);
    } else {
      EXPECT_TRUE(EndsWithReport(r.output, replacing, "Disk full"))
          << ::testing::PrintToString(r.output);
      EXPECT_TRUE(Unchanged(before, dir.path()));
    }
  }
}

}  // namespace
}  // namespace purgolix::testing
