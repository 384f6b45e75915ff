// The file-name normaliser on arbitrary names: a name is refused with one of its three
// failures, or it comes out as a full name of at most 129 characters whose own parts are in
// 8.3 form, folded, and free of forbidden characters; the full name normalises to itself,
// and the letter case of the given name never matters. The current directory counts at most
// 64 characters toward the limit, and without one a relative name is "Device unavailable".
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "io/failure.hpp"
#include "io/file_name.hpp"

namespace {

using purgolix::io::FullName;
using purgolix::io::NamePart;
using purgolix::io::NameRefused;
using purgolix::io::NormaliseFileName;

struct CurrentDirectory {
  std::optional<std::string_view> path;  // nothing: the host cannot name it
  bool canonical;  // its parts are 8.3 and upper case, so a full name re-read stays the same
};

// The host directories the names are taken against; the long one counts only 64 of its
// characters, one holds bytes that a DOS name may not, and one cannot be named at all.
constexpr std::array<CurrentDirectory, 8> kDirectories{{
    {std::nullopt, true},
    {"/back\\slash/a:b*?/+;=", false},
    {"/", true},
    {"/HOME/SAM", true},
    {"/home/Sam", false},
    {"/A/B.C/D", true},
    {"/Home Dir/long.directory.name", false},
    {"/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/"
     "DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD",
     true},
}};

[[noreturn]] void Fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "file name invariant broken: %s\nname: ", what);
  for (const char c : name) std::fprintf(stderr, "%02X ", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void Expect(bool holds, const char* what, std::string_view name) {
  if (!holds) Fail(what, name);
}

bool IsForbidden(unsigned char c) {
  return c < 0x20 ||
         std::string_view("\"+,:;<=>[]|*?\\/").find(static_cast<char>(c)) != std::string_view::npos;
}

// A base of one to eight characters, then at most a dot and one to three more; no forbidden
// byte, no lower-case letter.
bool IsEightThree(std::string_view part) {
  const std::size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view extension = part.substr(dot + 1);
    if (extension.empty() || extension.size() > 3) return false;
    if (extension.find('.') != std::string_view::npos) return false;
  }
  for (const char c : part) {
    const auto b = static_cast<unsigned char>(c);
    if (IsForbidden(b) || (b >= 'a' && b <= 'z')) return false;
  }
  return true;
}

std::string DosFormOf(const FullName& full) {
  std::string dos = "C:";
  for (const NamePart& p : full.parts) dos += "\\" + p.text;
  if (full.parts.empty()) dos += "\\";
  return dos;
}

std::string WithLowerCase(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

void CheckAccepted(const FullName& full, std::string_view name, const CurrentDirectory& cwd) {
  Expect(full.counted_length <= purgolix::io::kMaxFullNameLength, "longer than 129", name);
  Expect(full.dos == DosFormOf(full), "dos form does not match the parts", name);
  std::size_t current_directory = 0;
  bool in_own_parts = false;
  for (const NamePart& p : full.parts) {
    if (p.from_current_directory) {
      Expect(cwd.path.has_value(), "a current-directory part without one", name);
      current_directory += 1 + p.text.size();
      Expect(!in_own_parts, "a current-directory part after the name's own", name);
      Expect(!p.text.empty(), "an empty current-directory part", name);
    } else {
      in_own_parts = true;
      Expect(IsEightThree(p.text), "a part not in 8.3 form", name);
    }
  }
  Expect(full.counted_length ==
             full.dos.size() - current_directory + std::min<std::size_t>(current_directory, 64),
         "the current directory not counted at most 64 characters", name);
  // The full name read back as a name gives itself (with a current directory whose own
  // parts already obey the rules; any other is taken as it stands only the first time), as
  // long as it counts in full no more than the limit.
  if (cwd.canonical && full.dos.size() <= purgolix::io::kMaxFullNameLength) {
    const auto again = NormaliseFileName(full.dos, cwd.path);
    const auto* full_again = std::get_if<FullName>(&again);
    Expect(full_again != nullptr, "its own full name refused", name);
    Expect(full_again->dos == full.dos, "its own full name normalised differently", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const CurrentDirectory& cwd =
      kDirectories[provider.ConsumeIntegralInRange<std::size_t>(0, kDirectories.size() - 1)];
  const std::string name = provider.ConsumeRemainingBytesAsString();

  const auto result = NormaliseFileName(name, cwd.path);
  if (const auto* refused = std::get_if<NameRefused>(&result)) {
    const int n = refused->failure_number;
    Expect(n == purgolix::io::failure::kBadFileName ||
               n == purgolix::io::failure::kDeviceUnavailable ||
               n == purgolix::io::failure::kBadFileNameOrNumber,
           "refused with an unexpected failure", name);
    Expect((n == purgolix::io::failure::kBadFileNameOrNumber) == name.empty(),
           "\"Bad file name or number\" is for the empty name alone", name);
  } else {
    CheckAccepted(std::get<FullName>(result), name, cwd);
  }

  // Only a to z fold: the same name in lower case has the same outcome.
  const auto lower = NormaliseFileName(WithLowerCase(name), cwd.path);
  Expect(lower.index() == result.index(), "letter case changed acceptance", name);
  if (const auto* full = std::get_if<FullName>(&result)) {
    Expect(std::get<FullName>(lower).dos == full->dos, "letter case changed the full name", name);
  } else {
    Expect(
        std::get<NameRefused>(lower).failure_number == std::get<NameRefused>(result).failure_number,
        "letter case changed the failure", name);
  }
  return 0;
}
