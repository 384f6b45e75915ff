// The host's case-blind lookup of a name's parts, on scratch files: a part spelled so on disk
// needs no listing, any other part does, and a directory that cannot be listed (here: the
// process out of file handles) leaves the name without a host path rather than missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_system.hpp"
#include "support/scratch_dir.hpp"

namespace purgolix::platform {
namespace {
namespace fs = std::filesystem;

// `dir` taken as it stands, then the folded parts looked up below it.
FullName NameBelow(const fs::path& dir, const std::vector<std::string>& parts) {
  FullName name;
  for (const auto& part : dir) {
    if (part != "/") name.parts.push_back({part.string(), true});
  }
  for (const std::string& part : parts) name.parts.push_back({part, false});
  return name;
}

// Every file handle of the process taken while the object lives, so that no directory can
// be opened for listing; a plain look at a name needs none.
class HandlesTaken {
 public:
  HandlesTaken() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit few = saved_;
    few.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &few);
    for (int fd; (fd = open("/", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    exhausted_ = errno == EMFILE;
  }
  ~HandlesTaken() {
    for (int fd : held_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  HandlesTaken(const HandlesTaken&) = delete;
  HandlesTaken& operator=(const HandlesTaken&) = delete;

  bool exhausted() const { return exhausted_; }

 private:
  rlimit saved_{};
  std::vector<int> held_;
  bool exhausted_ = false;
};

struct LookupCase {
  const char* rule;
  std::vector<std::string> parts;
  bool listable;
  HostError error;
  std::string path;  // below the scratch directory, when found
};

TEST(CaseBlindLookup, ANamePartNotSpelledSoNeedsAListingOrTheNameHasNoPath) {
  testing::ScratchDir dir;
  dir.Write("letter.txt", "a letter\r\n");
  dir.Write("EXACT.TXT", "exact\r\n");
  fs::create_directory(dir.path() / "sub");
  dir.Write("sub/NOTE.TXT", "note\r\n");
  fs::create_directory(dir.path() / "OUT");
  dir.Write("OUT/Note.txt", "note\r\n");
  const LookupCase cases[] = {
      {"found in another spelling", {"LETTER.TXT"}, true, HostError::kNone, "/letter.txt"},
      {"missing", {"ABSENT.TXT"}, true, HostError::kNone, "/ABSENT.TXT"},
      {"another spelling, unlistable", {"LETTER.TXT"}, false, HostError::kAccessDenied, ""},
      {"missing, unlistable: it may be there", {"ABSENT.TXT"}, false, HostError::kAccessDenied, ""},
      {"a directory in another spelling, unlistable",
       {"SUB", "NOTE.TXT"},
       false,
       HostError::kAccessDenied,
       ""},
      {"spelled so: no listing needed", {"EXACT.TXT"}, false, HostError::kNone, "/EXACT.TXT"},
      {"below a directory spelled so, another spelling",
       {"OUT", "NOTE.TXT"},
       false,
       HostError::kAccessDenied,
       ""},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const FullName name = NameBelow(dir.path(), c.parts);
    ResolvedPath resolved;
    if (c.listable) {
      resolved = HostFileSystem().HostPath(name);
    } else {
      const HandlesTaken taken;
      if (!taken.exhausted()) GTEST_SKIP() << "the file handles could not all be taken";
      resolved = HostFileSystem().HostPath(name);
    }
    EXPECT_EQ(resolved.error, c.error);
    EXPECT_EQ(resolved.path, c.error == HostError::kNone ? dir.path().string() + c.path : "");
  }
}

}  // namespace
}  // namespace purgolix::platform
