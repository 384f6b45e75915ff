// "Done!" means the new file is on the disk under its name: the copy is written out, renamed
// over the file to process, and the directory written out before the message. Before all
// that the run writes out the two files it names, and nothing of other programs: no whole
// file system is flushed.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/call_trace.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"
#include "support/strace_run.hpp"

namespace purgolix::testing {
namespace {

// The index of the first call from `from` on that `matches`; the number of calls when none.
template <typename Match>
std::size_t Find(const CallTrace& trace, std::size_t from, Match matches) {
  const auto begin = trace.calls.begin() + static_cast<std::ptrdiff_t>(from);
  return static_cast<std::size_t>(std::find_if(begin, trace.calls.end(), matches) -
                                  trace.calls.begin());
}

// The index of the write that put out the first byte of `text` on standard output (which
// is written unbuffered, often a byte at a time); the number of calls when it never came.
std::size_t WriteStarting(const CallTrace& trace, const std::string& text) {
  std::string output;
  std::vector<std::size_t> writer_of_byte;
  for (std::size_t i = 0; i < trace.calls.size(); ++i) {
    if (trace.calls[i].number != SYS_write) continue;
    output += trace.calls[i].detail;
    writer_of_byte.resize(output.size(), i);
  }
  const auto at = output.find(text);
  return at == std::string::npos ? trace.calls.size() : writer_of_byte[at];
}

// A directory where a run replaces the letter by the notice.
void LayAHit(const ScratchDir& dir) {
  dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("LETTER.TXT", "What a darn fine day.\r\n");
  dir.Write("NOTICE.TXT", "This letter was withdrawn.\r\n");
}

bool IsRename(long number) {
  return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

TEST(DurableDone, TheNewNameIsOnTheDiskBeforeDoneIsShown) {
  ScratchDir dir;
  LayAHit(dir);
  const std::string folder = dir.path().string();
  const std::string letter = folder + "/LETTER.TXT";

  const CallTrace trace = TraceRun(dir.path());
  if (!trace.traced) GTEST_SKIP() << "the run cannot be traced here";
  ASSERT_EQ(trace.exit_status, 0);
  ASSERT_EQ(dir.Read("LETTER.TXT"), "This letter was withdrawn.\r\n");

  const std::size_t end = trace.calls.size();
  const std::size_t renamed =
      Find(trace, 0, [&](const TracedCall& c) { return IsRename(c.number) && c.detail == letter; });
  const std::size_t flushed = Find(trace, renamed, [&](const TracedCall& c) {
    return c.number == SYS_fsync && c.detail == folder;
  });
  const std::size_t done = WriteStarting(trace, "Done!");
  ASSERT_LT(renamed, end) << "no rename onto " << letter;
  EXPECT_LT(flushed, done) << "the directory is not written out between the rename and Done!";
  ASSERT_LT(done, end);

  for (const TracedCall& c : trace.calls) {
    EXPECT_TRUE(c.number != SYS_sync && c.number != SYS_syncfs) << "a whole file system flushed";
  }
  const std::string notice = folder + "/NOTICE.TXT";
  for (const std::string& file : {letter, notice}) {
    const std::size_t synced = Find(
        trace, 0, [&](const TracedCall& c) { return c.number == SYS_fsync && c.detail == file; });
    EXPECT_LT(synced, renamed) << file << " was not written out first";
  }
}

// Writing the directory out is the one step after the rename. When the disk refuses it the
// failure is reported, but the new file already stands under the name, whole, and no copy
// is left.
TEST(DurableDone, AFailedDirectoryFlushIsReportedWithTheNewFileInPlace) {
  ScratchDir dir;
  LayAHit(dir);
  // Only the calls on the folder itself are traced: its fsync is the directory flush.
  const auto r = RunPurgolixStraced(
      dir.path(), {"-P", dir.path().string(), "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"});
  if (!r) GTEST_SKIP() << "strace is not installed";
  if (r->exit_status != 0) GTEST_SKIP() << "strace cannot trace the run here";
  EXPECT_TRUE(EndsWithReport(r->output, RunBannerOutput() + "Replacing File, Please Wait...",
                             "Device I/O error"))
      << ::testing::PrintToString(r->output);
  EXPECT_EQ(dir.Read("LETTER.TXT"), "This letter was withdrawn.\r\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 4u) << "a copy was left";
}

}  // namespace
}  // namespace purgolix::testing
