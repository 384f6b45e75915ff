// DOS file names: a given name turned into its full name (drive, directories, 8.3 parts,
// letters folded) by a pure function. Finding the file on the host is another step.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace purgolix::io {

struct NamePart {
  std::string text;
  bool from_current_directory = false;  // taken from the host as it stands, not folded
};

struct FullName {
  std::string dos;              // "C:\DIR\NAME.EXT", at most 129 characters
  std::vector<NamePart> parts;  // from the root down
};

// A name that the rules refuse, with the failure number to raise.
struct NameRefused {
  int failure_number;
};

inline constexpr std::size_t kMaxFullNameLength = 129;

// Normalises `name` against the host's current directory (an absolute host path such as
// "/home/user"). The host's one tree is drive C:.
std::variant<FullName, NameRefused> NormaliseFileName(std::string_view name,
                                                      std::string_view current_directory);

}  // namespace purgolix::io
