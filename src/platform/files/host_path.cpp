/*
 * Cuts a path at its last slash by text alone, never asking the host.
 */
#include "platform/files/host_path.hpp"

namespace purgolix::platform {

std::string ParentDirectory(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace purgolix::platform
