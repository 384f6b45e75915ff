// The new file of a replacement, before it takes the old one's name: its mode and access
// list, the class of a copy whose source may not be read, and of a copy that cannot be made.
#include "platform/files/replacement_copy.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "support/scratch_dir.hpp"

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

// An access list as the kernel stores it in the attribute: version 2, then each entry's
// tag, permissions and id, little-endian.
struct AclEntry {
  std::uint16_t tag;  // 0x01 owner, 0x02 named user, 0x04 group, 0x10 mask, 0x20 others
  std::uint16_t perm;
  std::uint32_t id;
};
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}

constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kDefaultList = "system.posix_acl_default";

// The owner and one named user read and write or read; the owning group nothing: mode 0640,
// its group bits the mask.
const std::string kNamedReader = AclBytes(
    {{0x01, 6, kNoId}, {0x02, 4, 65534}, {0x04, 0, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}});
// What a directory gives its new files: another named user may read and write.
const std::string kDirectoryDefault = AclBytes(
    {{0x01, 7, kNoId}, {0x02, 6, 1234}, {0x04, 5, kNoId}, {0x10, 7, kNoId}, {0x20, 5, kNoId}});

// The attribute's bytes; empty when the file has none.
std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char bytes[256];
  const ssize_t n = getxattr(path.c_str(), name, bytes, sizeof bytes);
  if (n < 0) return std::nullopt;
  return std::string(bytes, static_cast<std::size_t>(n));
}

struct AccessListCase {
  const char* name;
  const std::string* old_list;  // nullptr: the old file has none
  const std::string* directory_default;
};

// The replaced file's named users and groups are the old file's and no others, so that no
// one gains access through the replacement.
TEST(ReplacementMode, TheOldFilesAccessListAndNoOther) {
  for (const AccessListCase& c : {
           AccessListCase{"a list of its own", &kNamedReader, nullptr},
           AccessListCase{"its own, in a directory with a default", &kNamedReader,
                          &kDirectoryDefault},
           AccessListCase{"none, in a directory with a default", nullptr, &kDirectoryDefault},
       }) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    const std::string target = (dir.path() / "LETTER.TXT").string();
    dir.Write("LETTER.TXT", "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    const auto set = [](const std::string& path, const char* name, const std::string& list) {
      return setxattr(path.c_str(), name, list.data(), list.size(), 0) == 0;
    };
    if (c.old_list != nullptr && !set(target, kAccessList, *c.old_list)) {
      GTEST_SKIP() << "the file system refuses access lists: " << std::strerror(errno);
    }
    if (c.directory_default != nullptr &&
        !set(dir.path().string(), kDefaultList, *c.directory_default)) {
      GTEST_SKIP() << "the file system refuses default access lists: " << std::strerror(errno);
    }
    const auto old_list = Attribute(target, kAccessList);
    ReplacementCopy copy(target);
    ASSERT_EQ(copy.created(), HostError::kNone);
    ASSERT_EQ(copy.PutInPlace(), HostError::kNone);
    EXPECT_EQ(Attribute(target, kAccessList), old_list);
    EXPECT_EQ(ModeOf(target), 0640);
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

// Every exclusive create of this process fails from now on with `error`; other opens go on.
bool RefuseExclusiveCreates(int error) {
  constexpr std::uint32_t kExclusive = O_CREAT | O_EXCL;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kExclusive),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kExclusive, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

struct RefusedCopyCase {
  const char* name;
  int error;
  HostError expected;
};

// The new file is created as any missing file is: a full directory or an exhausted quota of
// files is no room for another entry, as the disk's own fullness is.
TEST(ReplacementMode, ACopyThatCannotBeCreatedIsClassedAsAnyCreate) {
  for (const RefusedCopyCase& c : {RefusedCopyCase{"no room", ENOSPC, HostError::kNoRoom},
                                   RefusedCopyCase{"quota", EDQUOT, HostError::kNoRoom},
                                   RefusedCopyCase{"refused", EACCES, HostError::kAccessDenied},
                                   RefusedCopyCase{"read-only", EROFS, HostError::kWriteProtected},
                                   RefusedCopyCase{"handles", EMFILE, HostError::kNoHandles}}) {
    SCOPED_TRACE(c.name);
    const testing::ScratchDir dir;
    dir.Write("LETTER.TXT", "old");
    const std::string target = (dir.path() / "LETTER.TXT").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!RefuseExclusiveCreates(c.error)) _exit(255);
      const ReplacementCopy copy(target);
      _exit(static_cast<int>(copy.created()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 255) GTEST_SKIP() << "no system call filter here";
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.expected));
    EXPECT_EQ(dir.Read("LETTER.TXT"), "old");
  }
}

}  // namespace
}  // namespace purgolix::platform
