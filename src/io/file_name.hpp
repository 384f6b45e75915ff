// DOS file names: a given name turned into its full name (drive, directories, 8.3 parts,
// letters folded) by a pure function. Finding the file on the host is another step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/files/full_name.hpp"

namespace purgolix::io {

// The record of a full name is the host file services' own: they find it on the host.
using platform::FullName;
using platform::NamePart;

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
