#include "io/file_name.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "io/failure.hpp"
#include "io/text.hpp"

namespace purgolix::io {
namespace {

constexpr std::array<std::string_view, 9> kDeviceNames{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Folded(std::string_view s) {
  std::string out(s);
  FoldInPlace(out);
  return out;
}

bool IsDeviceName(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string head = Folded(name.substr(0, 4));
  return std::find(kDeviceNames.begin(), kDeviceNames.end(), head) != kDeviceNames.end();
}

// One part of the given name, checked and put into 8.3 form; empty when refused.
std::optional<std::string> EightThree(std::string_view part) {
  std::string out;
  std::size_t dot = std::string::npos;
  for (const char byte : part) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos || c == '*' ||
        c == '?') {
      return std::nullopt;
    }
    if (c == '.') {
      if (dot != std::string::npos) return std::nullopt;  // a second dot
      dot = out.size();
      out.push_back('.');
      continue;
    }
    if (dot == std::string::npos && out.size() == 8) {  // a ninth character starts the extension
      dot = out.size();
      out.push_back('.');
    }
    if (dot != std::string::npos && out.size() - dot > 3) continue;  // extension keeps three
    out.push_back(static_cast<char>(FoldByte(c)));
  }
  if (!out.empty() && out.back() == '.') out.pop_back();  // "NAME." is NAME
  return out;
}

// A part made only of dots, or that starts with one: "." and ".." are moves, the rest refused.
enum class DotPart { kNone, kHere, kUp, kRefused };
DotPart ClassifyDots(std::string_view part) {
  if (part.empty() || part[0] != '.') return DotPart::kNone;
  if (part == ".") return DotPart::kHere;
  if (part == "..") return DotPart::kUp;
  return DotPart::kRefused;
}

// Each part between separators in turn, given to `take`, which says whether to go on; empty
// parts are left out. False when `take` stopped it.
template <typename Take>
bool ForEachPart(std::string_view path, std::string_view separators, Take take) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || separators.find(path[i]) != std::string_view::npos) {
      if (i > start && !take(path.substr(start, i - start))) return false;
      start = i + 1;
    }
  }
  return true;
}

// The host's current directory as parts: split at its own separator only, never parsed.
std::vector<NamePart> CurrentDirectoryParts(std::string_view current_directory) {
  std::vector<NamePart> parts;
  ForEachPart(current_directory, "/", [&parts](std::string_view p) {
    parts.push_back({std::string(p), true});
    return true;
  });
  return parts;
}

std::string DosForm(const std::vector<NamePart>& parts) {
  std::string dos = "C:";
  for (const auto& p : parts) dos.append("\\").append(p.text);
  if (parts.empty()) dos += "\\";
  return dos;
}

// The length of the full name that `parts` make ("C:", then "\" and each part, or "C:\"
// alone), with the current directory's share ("\" and a part for each of its parts still in
// the name) counted at most 64 characters.
std::size_t CountedLength(const std::vector<NamePart>& parts) {
  std::size_t current_directory = 0;
  std::size_t given = parts.empty() ? 1 : 0;
  for (const auto& p : parts) {
    (p.from_current_directory ? current_directory : given) += 1 + p.text.size();
  }
  return 2 + std::min(current_directory, kMaxCurrentDirectoryLength) + given;
}

// One part of the given name applied to the parts so far: a move for "." and "..", else
// the part in 8.3 form. False when the rules refuse it.
bool AddGivenPart(std::vector<NamePart>& parts, std::string_view raw) {
  switch (ClassifyDots(raw)) {
    case DotPart::kHere:
      return true;
    case DotPart::kUp:
      if (parts.empty()) return false;
      parts.pop_back();
      return true;
    case DotPart::kRefused:
      return false;
    case DotPart::kNone:
      break;
  }
  auto part = EightThree(raw);
  if (!part) return false;
  parts.push_back({std::move(*part), false});
  return true;
}

std::variant<FullName, NameRefused> Refuse(int number) { return NameRefused{number}; }

}  // namespace

std::variant<FullName, NameRefused> NormaliseFileName(
    std::string_view name, std::optional<std::string_view> current_directory) {
  if (name.empty()) return Refuse(failure::kBadFileNameOrNumber);
  if (IsDeviceName(name)) return Refuse(failure::kDeviceUnavailable);
  if (name.size() >= 2 && name[1] == ':') {
    if (FoldByte(static_cast<unsigned char>(name[0])) != 'C') {
      return Refuse(failure::kDeviceUnavailable);
    }
    name.remove_prefix(2);
  }
  std::vector<NamePart> parts;
  if (name.empty() || !IsSeparator(name[0])) {
    if (!current_directory) return Refuse(failure::kDeviceUnavailable);
    parts = CurrentDirectoryParts(*current_directory);
  }
  // The full name may never grow past its limit, not even with a part that a later ".."
  // takes off again.
  const auto add = [&parts](std::string_view raw) {
    return AddGivenPart(parts, raw) && CountedLength(parts) <= kMaxFullNameLength;
  };
  if (!ForEachPart(name, "\\/", add)) return Refuse(failure::kBadFileName);
  const std::size_t counted = CountedLength(parts);
  return FullName{DosForm(parts), std::move(parts), counted};
}

}  // namespace purgolix::io
