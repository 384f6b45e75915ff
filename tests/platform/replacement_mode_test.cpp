// The new file of a replacement, before it takes the old one's name: its mode, and the class
// of a copy whose source may not be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/replacement_copy.hpp"
#include "support/run_binary.hpp"

namespace purgolix::platform {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the process's umask for as long as it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

struct ModeCase {
  const char* name;
  int old_mode;  // -1: there is no file to replace
  mode_t mask;
  mode_t expected;
};

TEST(ReplacementMode, TheOldFilesBitsWithTheOwnersWriteBitOrElseTheDefault) {
  for (const ModeCase& c : {ModeCase{"no old file, umask 022", -1, 022, 0644},
                            ModeCase{"no old file, umask 0", -1, 0, 0666},
                            ModeCase{"no old file, umask 077", -1, 077, 0600},
                            ModeCase{"private letter, umask 0", 0600, 0, 0600},
                            ModeCase{"group-readable, umask 077", 0640, 077, 0640},
                            ModeCase{"read-only for all", 0444, 022, 0644}}) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    const std::string target = (dir.path() / "LETTER.TXT").string();
    if (c.old_mode >= 0) {
      dir.Write("LETTER.TXT", "old");
      ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.old_mode)), 0);
    }
    const Umask mask(c.mask);
    ReplacementCopy copy(target);
    ASSERT_EQ(copy.created(), HostError::kNone);
    ASSERT_EQ(copy.PutInPlace(), HostError::kNone);
    EXPECT_EQ(ModeOf(target), c.expected);
  }
}

TEST(ReplacementMode, ACopyFromAHandleWithoutReadAccessIsAReadRefused) {
  const testing::ScratchDir dir;
  dir.Write("NOTICE.TXT", "notice");
  dir.Write("LETTER.TXT", "old");
  const int source = open((dir.path() / "NOTICE.TXT").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  {
    ReplacementCopy copy((dir.path() / "LETTER.TXT").string());
    EXPECT_EQ(copy.CopyFrom(source), HostError::kReadRefused);
  }
  close(source);
  EXPECT_EQ(dir.Read("LETTER.TXT"), "old");
}

}  // namespace
}  // namespace purgolix::platform
