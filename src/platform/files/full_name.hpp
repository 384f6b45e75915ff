// A DOS full name as the host's file services take it: its DOS form and its parts from the
// root down. The rules that make one from a given name are io's (io/file_name.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace purgolix::platform {

struct NamePart {
  std::string text;
  bool from_current_directory = false;  // taken from the host as it stands, not folded
};

struct FullName {
  std::string dos;              // "C:\DIR\NAME.EXT"
  std::vector<NamePart> parts;  // from the root down
  // What the name counts toward the limit of 129 and in a channel's block: `dos` with the
  // current directory's share at most 64 characters, the most a DOS current directory holds.
  std::size_t counted_length = 0;
};

}  // namespace purgolix::platform
