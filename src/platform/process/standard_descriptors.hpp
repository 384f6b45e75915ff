// The three standard descriptors, held from the start so that no file the run opens can
// take one of their numbers and receive the screen or the failure report.
#pragma once

namespace purgolix::platform {

// Each of descriptors 0, 1 and 2 that is not open is given a harmless one: the null device,
// or where that cannot be opened (a minimal container without /dev) a descriptor that
// refuses writes and reads as an empty input. A run without a standard output then loses
// what it writes, as with a closed one.
void HoldStandardDescriptors();

}  // namespace purgolix::platform
