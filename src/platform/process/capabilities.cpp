/*
 * Asks the kernel for the calling thread's capability sets and tests one bit of the effective one;
 * a refused query counts as not having the capability.
 */
#include "platform/process/capabilities.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace purgolix::platform {

bool HasEffectiveCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> sets{};
  if (capability < 0 || capability >= 32 * _LINUX_CAPABILITY_U32S_3 ||
      syscall(SYS_capget, &header, sets.data()) != 0) {
    return false;
  }
  // Capability 33, say, is bit 1 of the second 32-bit word.
  const auto bit = 1U << (static_cast<unsigned>(capability) % 32);
  return (sets[static_cast<std::size_t>(capability) / 32].effective & bit) != 0;
}

}  // namespace purgolix::platform
