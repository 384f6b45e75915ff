// The replacement when the file to process and the replacement file may be one file. The
// file to process is deleted by its name before the replacement is copied, so they are one
// only when both names reach one directory entry: that file ends up empty. Another hard link
// of its file still holds the text after the delete: the result is a copy of it, and the
// link keeps its bytes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {
namespace fs = std::filesystem;

const std::string kReplaced = RunBannerOutput() + "Replacing File, Please Wait...Done!\r\n";
constexpr const char* kLetter = "a darn letter\r\n";

void LayRun(const fs::path& dir, const std::string& replacement) {
  WriteFile(dir / "PURGOLIX.CFG", "letter.txt\r\n" + replacement + "\r\n");
  WriteFile(dir / "BADWORDS.CTL", "darn\r\n");
  WriteFile(dir / "LETTER.TXT", kLetter);
}

struct NamesCase {
  std::string name;
  std::string replacement;                   // the configuration's second line
  std::function<void(const fs::path&)> lay;  // what the case adds beside LETTER.TXT
  bool one_entry;                            // the letter ends up empty; else a copy of its text
  std::string keeps;  // another name that holds the letter's text and keeps it; empty: none
};

void Nothing(const fs::path& /*dir*/) {}

// LETTER.TXT a symbolic link to NOTICE.TXT, which holds the letter's text.
void LetterLinkedToNotice(const fs::path& d) {
  fs::rename(d / "LETTER.TXT", d / "NOTICE.TXT");
  fs::create_symlink("NOTICE.TXT", d / "LETTER.TXT");
}

const std::vector<NamesCase> kCases = {
    {"a hard link beside it", "notice.txt",
     [](const fs::path& d) { fs::create_hard_link(d / "LETTER.TXT", d / "NOTICE.TXT"); }, false,
     "NOTICE.TXT"},
    {"a hard link in another folder", "sub\\notice.txt",
     [](const fs::path& d) {
       fs::create_directory(d / "SUB");
       fs::create_hard_link(d / "LETTER.TXT", d / "SUB" / "NOTICE.TXT");
     },
     false, "SUB/NOTICE.TXT"},
    // Both spellings are entries of the directory: the one a case-blind match would take for
    // the letter is a file of its own.
    {"a hard link whose name differs in case only, reached by a symbolic link", "notice.txt",
     [](const fs::path& d) {
       fs::create_hard_link(d / "LETTER.TXT", d / "letter.txt");
       fs::create_symlink("letter.txt", d / "NOTICE.TXT");
     },
     false, "letter.txt"},
    // Deleting the file to process takes the link away, not the file it points to.
    {"the file to process a symbolic link to the replacement", "notice.txt", LetterLinkedToNotice,
     false, "NOTICE.TXT"},
    {"the file to process a symbolic link, named twice", "letter.txt", LetterLinkedToNotice, true,
     "NOTICE.TXT"},
    {"the same name", "letter.txt", Nothing, true, ""},
    {"another spelling of the name", "C:.\\Letter.Txt", Nothing, true, ""},
    {"a path through ..", "sub\\..\\letter.txt",
     [](const fs::path& d) { fs::create_directory(d / "SUB"); }, true, ""},
    {"a symbolic link to it", "notice.txt",
     [](const fs::path& d) { fs::create_symlink("LETTER.TXT", d / "NOTICE.TXT"); }, true, ""},
    {"a folder reached by a symbolic link", "link\\letter.txt",
     [](const fs::path& d) { fs::create_directory_symlink(".", d / "LINK"); }, true, ""},
};

TEST(TwoNames, OneFileOnlyWhenBothReachOneDirectoryEntry) {
  for (const NamesCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    LayRun(dir.path(), c.replacement);
    c.lay(dir.path());
    const RunResult r = RunPurgolix(dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output, kReplaced);
    EXPECT_FALSE(fs::is_symlink(dir.path() / "LETTER.TXT")) << "a new, ordinary file";
    EXPECT_EQ(dir.Read("LETTER.TXT"), c.one_entry ? "" : kLetter);
    if (!c.keeps.empty()) {
      EXPECT_EQ(dir.Read(c.keeps), kLetter) << c.keeps;
    }
  }
}

// The run's folder bound onto its own subfolder B in a mount namespace of the run's own:
// B\LETTER.TXT is the same entry seen through another mount.
TEST(TwoNames, OneDirectorySeenThroughABindMountIsOneEntry) {
  if (geteuid() != 0) GTEST_SKIP() << "not running as root: no mount namespace for the run";
  ScratchDir dir;
  LayRun(dir.path(), "b\\letter.txt");
  fs::create_directory(dir.path() / "B");
  const auto enter = [&] {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(dir.path().c_str(), (dir.path() / "B").c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           chdir(dir.path().c_str()) == 0;
  };
  const RunResult r = RunPurgolixEntered(enter);
  if (r.exit_status == 126 && r.output.empty()) {
    GTEST_SKIP() << "a mount namespace or a bind mount was refused";
  }
  EXPECT_EQ(r.output, kReplaced);
  EXPECT_EQ(dir.Read("LETTER.TXT"), "");
}

}  // namespace
}  // namespace purgolix::testing
