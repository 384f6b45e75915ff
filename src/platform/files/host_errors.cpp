/*
 * Sorts the host's errno values into HostError classes by walking one table, with a read's
 * refusals picked out before the table is asked.
 */
#include "platform/files/host_errors.hpp"

#include <array>
#include <cerrno>
#include <utility>

namespace purgolix::platform {
namespace {

constexpr std::array<std::pair<int, HostError>, 13> kClasses{{
    {ENOENT, HostError::kFileMissing},
    {ENOTDIR, HostError::kPathMissing},
    {EACCES, HostError::kAccessDenied},
    {EPERM, HostError::kAccessDenied},
    {EISDIR, HostError::kAccessDenied},
    {EROFS, HostError::kWriteProtected},
    {EMFILE, HostError::kNoHandles},
    {ENFILE, HostError::kNoHandles},
    {ENOSPC, HostError::kDiskFull},
    {EDQUOT, HostError::kDiskFull},
    {EFBIG, HostError::kDiskFull},  // past the file-size limit or the file system's largest
    {EWOULDBLOCK, HostError::kLockViolation},
    {EIO, HostError::kIoError},
}};

}  // namespace

HostError FromErrno(int error) {
  for (const auto& [number, host_class] : kClasses) {
    if (number == error) return host_class;
  }
  // A number outside the table, 0 included, ends here, so this is to be asked only after a call
  // has failed.
  return HostError::kIoError;
}

HostError ReadClass(int error) {
  // Tested ahead of the table, which would give EACCES and EPERM as kAccessDenied and EBADF as
  // kIoError.
  if (error == EBADF || error == EACCES || error == EPERM) return HostError::kReadRefused;
  return FromErrno(error);
}

}  // namespace purgolix::platform
