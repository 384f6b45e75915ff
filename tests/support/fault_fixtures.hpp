// What the fault tests set up on real file systems: a small tmpfs mounted for one test, a
// snapshot of a directory to show that a failing run left every file as it was, and a lock
// held on a file by another process.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/run_binary.hpp"

namespace purgolix::testing {

// A tmpfs mounted on the folder DISK of a fresh scratch directory, unmounted again with the
// object, also when the test fails. Files beside DISK lie on the ordinary file system.
class TmpfsDir {
 public:
  // `options` as for mount -o, e.g. "size=256k". Check refusal() before use.
  explicit TmpfsDir(const std::string& options);
  ~TmpfsDir();
  TmpfsDir(const TmpfsDir&) = delete;
  TmpfsDir& operator=(const TmpfsDir&) = delete;

  // Why the machine did not allow the mount (not root, no capability); empty when mounted.
  const std::string& refusal() const { return refusal_; }
  const ScratchDir& outside() const { return scratch_; }
  const std::filesystem::path& path() const { return disk_; }

  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  // Remounts read-only; false (with the reason in refusal()) when that is refused.
  bool MakeReadOnly();
  // Takes every free block with a filler file, so that the next write finds no room.
  void FillUp(const std::string& filler_name) const;

 private:
  ScratchDir scratch_;
  std::filesystem::path disk_;
  std::string options_;
  std::string refusal_;
  bool mounted_ = false;
};

// Every entry of one directory (not recursive): its inode, kind, mode, size, modification and
// change times and, for files up to 1 MiB, its bytes. Equal snapshots: nothing was created,
// removed, replaced or changed.
class DirSnapshot {
 public:
  explicit DirSnapshot(const std::filesystem::path& dir);
  friend bool operator==(const DirSnapshot&, const DirSnapshot&) = default;
  // One line per entry, for a readable failure message.
  std::string Describe() const;

 private:
  struct Entry {
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    std::optional<std::string> bytes;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::map<std::string, Entry> entries_;
};

// The names in `dir` that the file replacement uses for its new file.
bool HasTemporaryFile(const std::filesystem::path& dir);

// Success when `dir` holds exactly what `before` recorded; else both listings.
::testing::AssertionResult Unchanged(const DirSnapshot& before, const std::filesystem::path& dir);

// The sanitizers' runtime opens pipes of its own (to test whether memory is readable, to
// start the symbolizer), so with few file handles a sanitised build fails in it, not in the
// program.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_IF_SANITIZED() \
  GTEST_SKIP() << "a sanitised build needs file handles of its own for its runtime"
#else
#define SKIP_IF_SANITIZED() static_cast<void>(0)
#endif

enum class LockKind {
  kFlockExclusive,
  kFlockShared,
  kFcntlWrite,
  kFcntlRead,
  kOfdWrite,  // a record lock of the open file, not of the process
  kOfdRead,
};

// Another process that holds a lock on a file for as long as the object lives.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& file, LockKind kind);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;  // closing it lets the holder go
  bool holding_ = false;
};

}  // namespace purgolix::testing
