// What creating a missing file would meet, found without creating it, so that a question
// about a file never leaves a file behind for someone else to write into.
#pragma once

#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

// kNone when `host_path` could be created now; otherwise the class its creation would fail
// with, as FileSystem::Create gives it.
HostError CreateRefusal(const std::string& host_path);

// The class of an errno that creating a file met.
HostError CreateClass(int error);

}  // namespace purgolix::platform
