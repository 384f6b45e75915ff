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

// The parts between separators; empty parts are left out.
std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || separators.find(path[i]) != std::string_view::npos) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The host's current directory as parts: split at its own separator only, never parsed.
std::vector<NamePart> CurrentDirectoryParts(std::string_view current_directory) {
  std::vector<NamePart> parts;
  for (auto p : SplitPath(current_directory, "/")) parts.push_back({std::string(p), true});
  return parts;
}

std::string DosForm(const std::vector<NamePart>& parts) {
  std::string dos = "C:";
  for (const auto& p : parts) dos += "\\" + p.text;
  if (parts.empty()) dos += "\\";
  return dos;
}

// The full name's length with the current directory's share ("\" and a part for each of its
// parts still in the name) counted at most 64 characters.
std::size_t CountedLength(const std::string& dos, const std::vector<NamePart>& parts) {
  std::size_t current_directory = 0;
  for (const auto& p : parts) {
    if (p.from_current_directory) current_directory += 1 + p.text.size();
  }
  return dos.size() - current_directory + std::min(current_directory, kMaxCurrentDirectoryLength);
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
  for (auto raw : SplitPath(name, "\\/")) {
    switch (ClassifyDots(raw)) {
      case DotPart::kHere:
        continue;
      case DotPart::kUp:
        if (parts.empty()) return Refuse(failure::kBadFileName);
        parts.pop_back();
        continue;
      case DotPart::kRefused:
        return Refuse(failure::kBadFileName);
      case DotPart::kNone:
        break;
    }
    auto part = EightThree(raw);
    if (!part) return Refuse(failure::kBadFileName);
    parts.push_back({*part, false});
  }
  std::string dos = DosForm(parts);
  const std::size_t counted = CountedLength(dos, parts);
  if (counted > kMaxFullNameLength) return Refuse(failure::kBadFileName);
  return FullName{std::move(dos), std::move(parts), counted};
}

}  // namespace purgolix::io
