/*
 * Runs NormaliseFileName over tables of names and checks the full name, the refusal number, the
 * counted length or the origin of each part. The function returns a variant, either a FullName or
 * a NameRefused, so a check first asserts which one it holds and only then reads it. The current
 * directory is passed in as an argument, which lets the cases choose its length and odd bytes, or
 * leave it out, without touching the host.
 */
#include "io/file_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

struct NameCase {
  std::string given;
  std::string full;  // expected full name, or empty when refused
  // Zero means the name is accepted and `full` is compared; with any other number `full` is not
  // looked at.
  int refused = 0;   // expected failure number
};

// The case's name normalised against `current_directory` gives its full name or its refusal.
void ExpectOutcome(const NameCase& c, std::optional<std::string_view> current_directory) {
  const auto result = NormaliseFileName(c.given, current_directory);
  // A failed ASSERT returns from this helper, so the std::get below it is not reached with the
  // wrong alternative, where it would throw.
  if (c.refused != 0) {
    ASSERT_TRUE(std::holds_alternative<NameRefused>(result)) << c.given;
    EXPECT_EQ(std::get<NameRefused>(result).failure_number, c.refused) << c.given;
  } else {
    ASSERT_TRUE(std::holds_alternative<FullName>(result)) << c.given;
    EXPECT_EQ(std::get<FullName>(result).dos, c.full) << c.given;
  }
}

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

// The mixed case of "/home/Sam" matters: it shows the directory keeping its letters while the
// parts of the given name are folded to upper case.
TEST_P(FileNameTest, NormalisesOrRefuses) { ExpectOutcome(GetParam(), "/home/Sam"); }

// A name without a dot spills into its extension after eight characters, and what passes eleven is
// dropped: "ABCDEFGHIJKLM" gives ABCDEFGH.IJK. With a dot, nine characters before it are refused,
// while a long extension is cut to three. Going up from the root is refused, not ignored. Byte
// 0x82 passes unfolded. The "\x01" literal is split before "b" because b is a hex digit and would
// join the escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, FileNameTest,
    ::testing::Values(
        NameCase{"badwords.ctl", "C:\\home\\Sam\\BADWORDS.CTL"},
        NameCase{"c:letter.txt", "C:\\home\\Sam\\LETTER.TXT"},
        NameCase{"C:\\tmp\\a.b", "C:\\TMP\\A.B"}, NameCase{"/tmp/x", "C:\\TMP\\X"},
        NameCase{"sub/inner.txt", "C:\\home\\Sam\\SUB\\INNER.TXT"},
        NameCase{"ABCDEFGHIJ", "C:\\home\\Sam\\ABCDEFGH.IJ"},
        NameCase{"ABCDEFGHIJKLM", "C:\\home\\Sam\\ABCDEFGH.IJK"},
        NameCase{"readme.markdown", "C:\\home\\Sam\\README.MAR"},
        NameCase{".\\a.txt", "C:\\home\\Sam\\A.TXT"}, NameCase{"..\\a.txt", "C:\\home\\A.TXT"},
        NameCase{"\\..\\a.txt", "", failure::kBadFileName},
        NameCase{"", "", failure::kBadFileNameOrNumber},
        NameCase{"D:A.TXT", "", failure::kDeviceUnavailable},
        NameCase{"lpt1:", "", failure::kDeviceUnavailable},
        NameCase{"a*.txt", "", failure::kBadFileName},
        NameCase{"a?.txt", "", failure::kBadFileName}, NameCase{"a.b.c", "", failure::kBadFileName},
        NameCase{"ABCDEFGHI.TXT", "", failure::kBadFileName},
        NameCase{"...", "", failure::kBadFileName}, NameCase{".profile", "", failure::kBadFileName},
        NameCase{"a+b", "", failure::kBadFileName}, NameCase{"a,b", "", failure::kBadFileName},
        NameCase{"a;b", "", failure::kBadFileName}, NameCase{"a[b]", "", failure::kBadFileName},
        NameCase{"a|b", "", failure::kBadFileName}, NameCase{"a\"b", "", failure::kBadFileName},
        NameCase{"a=b", "", failure::kBadFileName}, NameCase{"a<b", "", failure::kBadFileName},
        NameCase{std::string("a\x01"
                             "b"),
                 "", failure::kBadFileName},
        NameCase{"caf\x82.txt", "C:\\home\\Sam\\CAF\x82.TXT"}));

// `count` parts of eight characters, each after a "\\".
std::string Dirs(int count) {
  std::string dirs;
  // Nine characters a part, so Dirs(6) is 54 long. Cases that need a relative name take off the
  // leading "\\" with substr(1); it is still counted, as the separator after the directory.
  for (int i = 0; i < count; ++i) dirs += "\\DDDDDDDD";
  return dirs;
}

// How a full name counts toward the limit of 129: "C:", the current directory in "\\" form
// but at most 64 characters of it, and the name's parts; absolute names as given.
struct CountCase {
  const char* rule;
  std::string current_directory;
  std::string given;
  // Zero is free to mark a refusal because an accepted name counts at least its "C:".
  std::size_t counted;  // 0: refused with "Bad file name"
};

class FullNameLengthTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(FullNameLengthTest, CountsTheCurrentDirectoryAtMost64Characters) {
  const CountCase& c = GetParam();
  const auto result = NormaliseFileName(c.given, c.current_directory);
  // The return is needed: a refused name holds no FullName for the checks below.
  if (c.counted == 0) {
    ASSERT_TRUE(std::holds_alternative<NameRefused>(result)) << c.rule;
    EXPECT_EQ(std::get<NameRefused>(result).failure_number, failure::kBadFileName) << c.rule;
    return;
  }
  ASSERT_TRUE(std::holds_alternative<FullName>(result)) << c.rule;
  EXPECT_EQ(std::get<FullName>(result).counted_length, c.counted) << c.rule;
}

const std::string kDir63 = "/" + std::string(62, 'd');  // "\\" form: 63 characters
const std::string kDir64 = "/" + std::string(63, 'd');
const std::string kDir65 = "/" + std::string(64, 'd');
// Two parts, 61 and 239 characters with their separators, so that going up one level leaves a
// directory well under 64.
const std::string kDir300 = "/" + std::string(60, 'a') + "/" + std::string(238, 'b');

// Pairs of cases stand on both sides of the limit: 2 + 63 + 54 + 10 is 129 and accepted, and one
// more letter makes 130 and is refused. The limit holds at each step, not just for the result:
// eight parts after kDir63 reach 2 + 63 + 72 = 137 and are refused, though the two ".." would
// bring the name back to 121. The cut to 64 applies to what is left of the directory after "..",
// so 300 characters less the last part count as 61.
INSTANTIATE_TEST_SUITE_P(
    Limit, FullNameLengthTest,
    ::testing::Values(
        CountCase{"short directory counts whole", kDir63, "A", 2 + 63 + 2},
        CountCase{"64 characters count whole", kDir64, "A", 2 + 64 + 2},
        CountCase{"65 characters count 64", kDir65, "A", 2 + 64 + 2},
        CountCase{"300 characters count 64", kDir300, "A", 2 + 64 + 2},
        CountCase{"short directory reaches 129", kDir63, Dirs(6).substr(1) + "\\ABCDEFG.X", 129},
        CountCase{"short directory passes 129", kDir63, Dirs(6).substr(1) + "\\ABCDEFGH.X", 0},
        CountCase{"long directory reaches 129", kDir300, Dirs(7).substr(1), 129},
        CountCase{"long directory passes 129", kDir300, Dirs(6).substr(1) + "\\DDDDDDD.X", 0},
        CountCase{"up a level, the rest counts", kDir300, "..\\A", 2 + 61 + 2},
        CountCase{"reaches 129 on the way, then up a level", kDir63,
                  Dirs(6).substr(1) + "\\ABCDEFG.X\\..\\A", 2 + 63 + 54 + 2},
        CountCase{"passes 129 on the way, though up two levels ends shorter", kDir63,
                  Dirs(8).substr(1) + "\\..\\..\\A", 0},
        CountCase{"absolute reaches 129", kDir300, Dirs(13) + "\\ABCDEFG.X", 129},
        CountCase{"absolute passes 129", kDir300, Dirs(13) + "\\ABCDEFGH.X", 0},
        CountCase{"absolute ignores a short directory", "/", Dirs(13) + "\\ABCDEFGH.X", 0}));

// A host that cannot name its current directory: a name that needs it is refused, whatever
// else it is; names that do not need it are as ever.
TEST(FileName, WithoutACurrentDirectoryARelativeNameIsDeviceUnavailable) {
  // The order of the checks shows here: an empty name is refused as such before the directory is
  // needed, but "sub\\a*.txt" fails for want of a directory before its "*" is noticed. The same
  // "*" in an absolute name gives kBadFileName.
  for (const NameCase& c :
       {NameCase{"a.txt", "", failure::kDeviceUnavailable},
        NameCase{"c:a.txt", "", failure::kDeviceUnavailable},
        NameCase{"..\\a.txt", "", failure::kDeviceUnavailable},
        NameCase{"sub\\a*.txt", "", failure::kDeviceUnavailable},
        NameCase{"", "", failure::kBadFileNameOrNumber}, NameCase{"\\tmp\\a.txt", "C:\\TMP\\A.TXT"},
        NameCase{"C:/tmp/a.txt", "C:\\TMP\\A.TXT"},
        NameCase{"\\a*.txt", "", failure::kBadFileName}}) {
    ExpectOutcome(c, std::nullopt);
  }
}

// The host's current directory is taken as it stands: its bytes are never split, folded or
// held to the rules, a "\\" or a forbidden byte in it included.
TEST(FileName, CurrentDirectoryPartsAreKeptAsTheyStand) {
  struct KeptCase {
    std::string given;
    std::string current_directory;
    std::string full;
    // The joined name cannot show where a part ends when a directory holds a "\\" itself; the
    // number of flags can.
    std::vector<bool> from_current_directory;  // for each part of the full name
  };
  // In the second case ".." removes "sub.dir.name" whole. "back\\slash" stays a single part, so
  // there are four flags and not five, and only B and X.TXT, which come from the given name, are
  // folded.
  for (const KeptCase& c : {KeptCase{"x",
                                     "/Home Dir/long.directory.name",
                                     "C:\\Home Dir\\long.directory.name\\X",
                                     {true, true, false}},
                            KeptCase{"..\\b\\x.txt",
                                     "/back\\slash/a:b*?/sub.dir.name",
                                     "C:\\back\\slash\\a:b*?\\B\\X.TXT",
                                     {true, true, false, false}}}) {
    const auto result = NormaliseFileName(c.given, c.current_directory);
    ASSERT_TRUE(std::holds_alternative<FullName>(result)) << c.current_directory;
    const FullName& full = std::get<FullName>(result);
    EXPECT_EQ(full.dos, c.full);
    std::vector<bool> from_current_directory;
    for (const NamePart& part : full.parts) {
      from_current_directory.push_back(part.from_current_directory);
    }
    EXPECT_EQ(from_current_directory, c.from_current_directory) << c.current_directory;
  }
}

}  // namespace
}  // namespace purgolix::io
