#include "platform/files/copy_room.hpp"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files/host_path.hpp"

namespace purgolix::platform {

HostError RoomForCopy(const std::string& host_path, std::uint64_t length) {
  if (length == 0) return HostError::kNone;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      length > limit.rlim_cur) {
    return HostError::kDiskFull;
  }
  struct statvfs facts {};
  if (statvfs(ParentDirectory(host_path).c_str(), &facts) != 0) return HostError::kNone;
  const std::uint64_t block = facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize;
  if (block == 0) return HostError::kNone;
  // The blocks kept for the privileged are free to root.
  const std::uint64_t free = geteuid() == 0 ? facts.f_bfree : facts.f_bavail;
  return (length + block - 1) / block > free ? HostError::kDiskFull : HostError::kNone;
}

}  // namespace purgolix::platform
