// Names that reach a device, FIFO or socket of the host instead of a file: each of the run's
// files so named gives "Device unavailable" before anything is read or changed, never a hang.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/fault_runner.hpp"
#include "support/report_matcher.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

// Expected output ahead of the report in each case except PURGOLIX.CFG, which expects no banner at
// all.
const std::string kBanner = RunBannerOutput();

// The letter holds the list's one word, "darn", so a run on these files goes as far as the
// replacement and opens NOTICE.TXT too.
void LayScreeningRun(const fs::path& dir) {
  for (const auto& [name, bytes] :
       {std::pair<std::string, std::string>{"PURGOLIX.CFG", "letter.txt\r\nnotice.txt\r\n"},
        {"BADWORDS.CTL", "darn\r\n"},
        {"LETTER.TXT", "a darn letter\r\n"},
        {"NOTICE.TXT", "withdrawn\r\n"}}) {
    WriteFile(dir / name, bytes);
  }
}

bool MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused as well, because strcpy also writes the terminating
  // null.
  if (fd < 0 || path.string().size() >= sizeof(address.sun_path)) return false;
  std::strcpy(address.sun_path, path.c_str());
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  // The name that bind made stays in the directory after the close, so the run still finds a
  // socket there.
  close(fd);
  return bound;
}

enum class Kind { kZeroDevice, kNullDevice, kFifo, kSocket };

struct KindCase {
  const char* name;
  Kind kind;
};

// Puts a file of `kind` where `path` was.
bool MakeNonRegular(const fs::path& path, Kind kind) {
  // symlink, mkfifo and bind all fail on a name that exists, so the regular file has to go first.
  fs::remove(path);
  switch (kind) {
    case Kind::kZeroDevice:
      return symlink("/dev/zero", path.c_str()) == 0;
    case Kind::kNullDevice:
      return symlink("/dev/null", path.c_str()) == 0;
    case Kind::kFifo:
      return mkfifo(path.c_str(), 0644) == 0;
    case Kind::kSocket:
      return MakeSocket(path);
  }
  return false;
}

struct FileCase {
  const char* file;
  std::string before_report;
};

TEST(NonRegularFileByPath, IsDeviceUnavailableBeforeAnythingIsReadOrChanged) {
  const std::vector<FileCase> files = {
      {"PURGOLIX.CFG", ""},
      {"LETTER.TXT", kBanner},
      {"BADWORDS.CTL", kBanner},
      {"NOTICE.TXT", kBanner + "Replacing File, Please Wait..."},
  };
  for (const FileCase& f : files) {
    // Reading /dev/zero never ends, /dev/null is empty at once, opening a FIFO to read can block
    // until a writer comes, and open refuses a socket.
    for (const KindCase& k : {KindCase{"link to /dev/zero", Kind::kZeroDevice},
                              KindCase{"link to /dev/null", Kind::kNullDevice},
                              KindCase{"FIFO", Kind::kFifo}, KindCase{"socket", Kind::kSocket}}) {
      SCOPED_TRACE(std::string(f.file) + " a " + k.name);
      ScratchDir dir;
      LayScreeningRun(dir.path());
      ASSERT_TRUE(MakeNonRegular(dir.path() / f.file, k.kind));
      // Taken after the swap, so that only changes made by the run itself count.
      const DirSnapshot before(dir.path());
      FaultRun run;
      // Answers to the two name prompts, should the run take the configuration for missing and
      // ask.
      run.input = "a.txt\rb.txt\r";
      run.time_limit = std::chrono::seconds(10);
      const FaultRunResult r = RunPurgolixFaulted(dir.path(), run);
      // Ends the whole test at the first hang; otherwise 16 combinations could take 10 seconds
      // each.
      ASSERT_FALSE(r.timed_out) << "the run hung";
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_TRUE(EndsWithReport(r.output, f.before_report, "Device unavailable"))
          << ::testing::PrintToString(r.output);
      EXPECT_TRUE(Unchanged(before, dir.path()));
    }
  }
}

}  // namespace
}  // namespace purgolix::testing
