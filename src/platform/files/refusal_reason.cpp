/*
 * Turns a HostError into words. Most classes have fixed ones, but kAccessDenied and kNotAFile each
 * cover several causes, so for these two the path is looked at again with stat, which follows
 * links. That look comes after the refusal and tells what the name leads to now.
 */
#include "platform/files/refusal_reason.hpp"

#include <sys/stat.h>

namespace purgolix::platform {
namespace {

std::string KindOf(const std::string& host_path) {
  struct stat facts {};
  // A name that can no longer be looked up gets the same general words as a kind not listed below.
  if (stat(host_path.c_str(), &facts) != 0) return "is not a regular file";
  if (S_ISFIFO(facts.st_mode)) return "is a FIFO";
  if (S_ISSOCK(facts.st_mode)) return "is a socket";
  if (S_ISCHR(facts.st_mode)) return "is a character device";
  if (S_ISBLK(facts.st_mode)) return "is a block device";
  return "is not a regular file";
}

std::string AccessReason(const std::string& host_path) {
  struct stat facts {};
  if (stat(host_path.c_str(), &facts) == 0) {
    if (S_ISDIR(facts.st_mode)) return "is a directory";
    // Only the owner's write bit counts, as when a file is opened for writing: mode 0444 gives
    // this reason, while 0644 falls through to the general one.
    if (S_ISREG(facts.st_mode) && (facts.st_mode & S_IWUSR) == 0) {
      return "is read-only: its owner has no write permission";
    }
  }
  return "Permission denied by the host";
}

}  // namespace

std::string RefusalReason(const std::string& host_path, HostError error) {
  switch (error) {
    case HostError::kNone:
      return {};
    case HostError::kFileMissing:
      return "does not exist";
    case HostError::kPathMissing:
      return "a directory on its path does not exist";
    case HostError::kAccessDenied:
      return AccessReason(host_path);
    case HostError::kLockViolation:
      return "is locked by another program";
    case HostError::kWriteProtected:
      return "lies on a read-only file system";
    case HostError::kNoRoom:
      return "its directory has no room for another entry";
    case HostError::kNoHandles:
      return "no file handle is free";
    case HostError::kDiskFull:
      return "no room left on its disk (or past the file-size limit)";
    case HostError::kIoError:
      return "Input/output error";
    case HostError::kNotAFile:
      return KindOf(host_path);
    case HostError::kReadRefused:
      return "cannot be read: Permission denied by the host";
  }
  // Reached only by a value outside the enumerators, which gets the empty string as kNone does.
  return {};
}

}  // namespace purgolix::platform
