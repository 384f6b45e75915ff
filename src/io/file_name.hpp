// DOS file names: a given name turned into its full name (drive, directories, 8.3 parts,
// letters folded) by a pure function. Finding the file on the host is another step.
#pragma once

#include <optional>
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
  std::string dos;              // "C:\DIR\NAME.EXT"
  std::vector<NamePart> parts;  // from the root down
  // What the name counts toward the limit of 129 and in a channel's block: `dos` with the
  // current directory's share at most 64 characters, the most a DOS current directory holds.
  std::size_t counted_length = 0;
};

// A name that the rules refuse, with the failure number to raise.
struct NameRefused {
  int failure_number;
};

inline constexpr std::size_t kMaxFullNameLength = 129;
inline constexpr std::size_t kMaxCurrentDirectoryLength = 64;

// Normalises `name` against the host's current directory (an absolute host path such as
// "/home/user", its parts taken as they stand), or against none when the host cannot name it:
// a name that needs it is then refused with "Device unavailable". The host's one tree is
// drive C:.
std::variant<FullName, NameRefused> NormaliseFileName(
    std::string_view name, std::optional<std::string_view> current_directory);

}  // namespace purgolix::io
