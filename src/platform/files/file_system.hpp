// The host's file services, answering in the classes that DOS failures are chosen by.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/full_name.hpp"

namespace purgolix::platform {

enum class HostError {
  kNone,
  kFileMissing,     // the file itself does not exist
  kPathMissing,     // a directory on the path does not exist
  kAccessDenied,    // a read-only file, a directory's name, permissions
  kLockViolation,   // another process holds a lock on the file
  kWriteProtected,  // a read-only file system
  kNoRoom,          // no room for another directory entry
  kNoHandles,       // out of file handles
  kDiskFull,        // the disk took fewer bytes than were written
  kIoError,         // a device error without a more precise class
  kNotAFile,        // a device, FIFO, socket or other special file: neither file nor directory
  kReadRefused,     // a read refused: the handle has no read access, or the host said no
};

enum class Access { kRead, kWrite, kReadWrite };

// Identity of a host file, so two names of one file are known to be the same.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct OpenedFile {
  int fd = -1;
  HostError error = HostError::kNone;
  FileIdentity identity;  // of the file opened
};

// A full name's host path, or why none can be given (then `path` is empty).
struct ResolvedPath {
  std::string path;
  HostError error = HostError::kNone;
};

struct IoResult {
  std::size_t bytes = 0;
  HostError error = HostError::kNone;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The host's current directory as it stands; nothing when the host cannot name it
  // (deleted, deeper than the host's path limit, any other refusal).
  // Put into `into`, whose room is used again; false when it cannot be named.
  virtual bool CurrentDirectory(std::string& into) = 0;
  // The host path of a full name: each folded part found case-blind, the upper-case
  // spelling for parts that do not exist. A part not spelled so on disk in a directory that
  // cannot be listed may be there in another spelling: kAccessDenied, no path.
  virtual ResolvedPath HostPath(const FullName& name) = 0;
  virtual bool Identify(const std::string& host_path, FileIdentity& identity) = 0;
  // Whether `host_path` is, or leads through its symbolic links to, the directory entry that
  // `entry` names (a symbolic link there being the entry itself): one file to delete.
  // Another hard link of the same file is another entry.
  virtual bool ReachesEntry(const std::string& host_path, const std::string& entry) = 0;
  virtual OpenedFile Open(const std::string& host_path, Access access) = 0;
  // Creates a missing file, empty, as an ordinary file.
  virtual HostError Create(const std::string& host_path) = 0;
  // What Create would meet for a missing file, without creating it.
  virtual HostError CreateRefusal(const std::string& host_path) = 0;
  // What removing the entry `host_path` from its directory would meet, without removing it.
  virtual HostError RemovalRefusal(const std::string& host_path) = 0;
  // Whether `count` file handles can be had at once, as that many opens would need them.
  virtual bool HandlesFree(int count) = 0;
  virtual IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  virtual IoResult WriteAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual HostError Truncate(int fd, std::uint64_t length) = 0;
  virtual std::uint64_t Size(int fd) = 0;
  virtual HostError Close(int fd) = 0;
  // Has the host write out to the disk what it holds of these files; nothing of others.
  virtual void FlushFiles(std::span<const std::string> host_paths) = 0;
};

// The POSIX file services of this process.
FileSystem& HostFileSystem();

}  // namespace purgolix::platform
