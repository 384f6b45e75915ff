// The parts of a host path.
#pragma once

#include <string>

namespace purgolix::platform {

// "/a/b/c" gives "/a/b"; a name in the root, or without a slash, gives "/".
std::string ParentDirectory(const std::string& path);

}  // namespace purgolix::platform
