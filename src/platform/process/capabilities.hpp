// What the host lets this process do beyond its user's rights.
#pragma once

namespace purgolix::platform {

// Whether `capability` (CAP_FOWNER, CAP_CHOWN, ...) is in the process's effective set: what
// the kernel asks when the process acts beyond the rights of its user, root's included.
bool HasEffectiveCapability(int capability);

}  // namespace purgolix::platform
