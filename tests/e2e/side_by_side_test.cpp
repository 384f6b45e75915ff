// Runs beside other runs and other programs in one directory: a run never takes another run
// for a lock holder, never creates a file only to ask about it, and so never removes what
// another program has begun to write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kBanner = RunBannerOutput();
const std::string kReplaced = kBanner + "Replacing File, Please Wait...Done!\r\n";
const std::string kClean = kBanner + "No Bad Words Found!\r\n";
const std::string kAnswers = "letter.txt\rnotice.txt\r";
const std::string kConfigured = SetupBannerOutput() + "File To Process: letter.txt\r\n" +
                                "File To Replace With: notice.txt\r\n" +
                                "Purgolix! Has been configured. Thankyou For Trying Purgolix!\r\n";
constexpr const char* kNotice = "This letter was withdrawn.\r\n";

// Enough rounds that a lock seen for a moment in a few percent of tries shows.
constexpr int kRounds = 150;

void LayRun(const ScratchDir& dir, bool configured) {
  if (configured) dir.Write("PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n");
  dir.Write("BADWORDS.CTL", "darn\r\n");
  dir.Write("LETTER.TXT", "What a darn fine day.\r\n");
  dir.Write("NOTICE.TXT", kNotice);
}

// Two runs in `dir` started at the same moment, each with its own standard input.
std::array<RunResult, 2> RunTogether(const fs::path& dir, const std::string& input_a,
                                     const std::string& input_b) {
  std::array<RunResult, 2> results;
  std::latch start(2);
  auto run = [&](std::size_t i, const std::string& input) {
    start.arrive_and_wait();
    results[i] = RunPurgolix(dir, input);
  };
  std::thread a(run, 0, std::cref(input_a));
  std::thread b(run, 1, std::cref(input_b));
  a.join();
  b.join();
  return results;
}

::testing::AssertionResult OneOf(const RunResult& r, const std::set<std::string>& allowed) {
  if (r.exit_status != 0) return ::testing::AssertionFailure() << "exit " << r.exit_status;
  if (allowed.contains(r.output)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "output " << ::testing::PrintToString(r.output);
}

struct PairCase {
  const char* name;
  bool configured;
  std::string input_a;
  std::string input_b;
  std::set<std::string> allowed;  // what either run may print
};

// Two replacing runs; a first run beside a run that may find its configuration already
// written. Whichever comes first, neither is refused as if the other held a lock.
TEST(SideBySide, TwoRunsInOneDirectoryNeverSeeALock) {
  const std::vector<PairCase> pairs = {
      {"two replacing runs", true, "", "", {kReplaced, kClean}},
      {"a first run and a screening run", false, kAnswers, kAnswers, {kConfigured, kReplaced}},
  };
  for (const PairCase& c : pairs) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
      ScratchDir dir;
      LayRun(dir, c.configured);
      const auto [a, b] = RunTogether(dir.path(), c.input_a, c.input_b);
      EXPECT_TRUE(OneOf(a, c.allowed)) << "round " << round;
      EXPECT_TRUE(OneOf(b, c.allowed)) << "round " << round;
      EXPECT_FALSE(HasTemporaryFile(dir.path())) << "round " << round;
      if (c.configured) {
        EXPECT_EQ(dir.Read("LETTER.TXT"), kNotice);
      }
    }
  }
}

// Every name that was created in a directory while the object watched it.
class CreationWatch {
 public:
  explicit CreationWatch(const fs::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~CreationWatch() {
    if (fd_ >= 0) close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  bool watching() const { return fd_ >= 0; }
  // The events are queued as the names are made, so once the run has ended all are here.
  std::vector<std::string> Created() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A missing file is reported absent without ever being created: no name appears in the
// directory, not even for a moment.
TEST(SideBySide, AMissingFileIsNeverCreatedToBeAskedAbout) {
  struct MissingCase {
    const char* name;
    const char* config;  // nothing: no configuration
    const char* removed;
    std::string output_start;
  };
  const MissingCase cases[] = {
      {"the configuration (its dialogue finds no answer)", nullptr, "PURGOLIX.CFG",
       SetupBannerOutput() + "File To Process: "},
      {"the file to process", "absent.txt\r\nnotice.txt\r\n", "",
       kBanner + "File Not Found! Try Again...\r\n"},
      {"the word list", "letter.txt\r\nnotice.txt\r\n", "BADWORDS.CTL",
       kBanner + "Please Create BADWORDS.CTL\r\n"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    LayRun(dir, c.config != nullptr);
    if (c.config != nullptr) dir.Write("PURGOLIX.CFG", c.config);
    if (*c.removed != '\0') fs::remove(dir.path() / c.removed);
    const CreationWatch watch(dir.path());
    ASSERT_TRUE(watch.watching());
    const RunResult r = RunPurgolix(dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.substr(0, c.output_start.size()), c.output_start);
    EXPECT_EQ(watch.Created(), std::vector<std::string>{});
  }
}

// Another program that makes the file a run asks about, writes a byte into it, looks that the
// byte is still there and removes the file again, over and over. The byte is lost when
// anyone else removes the file meanwhile.
class RacingWriter {
 public:
  explicit RacingWriter(const fs::path& file) {
    int stop[2];
    int report[2];
    if (pipe2(stop, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(stop[1]);
      close(report[0]);
      fcntl(stop[0], F_SETFL, O_NONBLOCK);
      long lost = 0;
      char ignored;
      while (read(stop[0], &ignored, 1) < 0) lost += WriteOnce(file) ? 0 : 1;
      _exit(write(report[1], &lost, sizeof lost) == sizeof lost ? 0 : 1);
    }
    close(stop[0]);
    close(report[1]);
    stop_fd_ = stop[1];
    report_fd_ = report[0];
  }
  ~RacingWriter() { Stop(); }
  RacingWriter(const RacingWriter&) = delete;
  RacingWriter& operator=(const RacingWriter&) = delete;

  bool running() const { return pid_ > 0; }
  // Ends the writer; how many of its writes someone else removed.
  long Stop() {
    if (pid_ <= 0) return lost_;
    close(stop_fd_);  // the writer reads the end of the pipe and stops
    if (read(report_fd_, &lost_, sizeof lost_) != sizeof lost_) lost_ = -1;
    close(report_fd_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return lost_;
  }

 private:
  // True when the byte written was still in the file, by its name, at the writer's removal.
  static bool WriteOnce(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool wrote = write(fd, "w", 1) == 1;
    close(fd);
    struct stat st {};
    const bool kept = wrote && stat(file.c_str(), &st) == 0 && st.st_size > 0;
    return unlink(file.c_str()) == 0 && kept;
  }

  pid_t pid_ = -1;
  int stop_fd_ = -1;
  int report_fd_ = -1;
  long lost_ = 0;
};

TEST(SideBySide, AFileAnotherProgramWritesWhileTheRunLooksKeepsItsBytes) {
  ScratchDir dir;
  LayRun(dir, false);
  // Found missing, the configuration is asked for and the input has no answer; found with
  // the writer's byte, it is one line short. Either way the run ends at once.
  RacingWriter writer(dir.path() / "PURGOLIX.CFG");
  ASSERT_TRUE(writer.running());
  // The file may also go between two opens of one run, which then reports that it is not
  // found: any end of the run will do, as long as nobody else removed the writer's file.
  for (int round = 0; round < kRounds; ++round) ASSERT_EQ(RunPurgolix(dir.path()).exit_status, 0);
  EXPECT_EQ(writer.Stop(), 0);
}

}  // namespace
}  // namespace purgolix::testing
