#include "io/file_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

struct NameCase {
  std::string given;
  std::string full;  // expected full name, or empty when refused
  int refused = 0;   // expected failure number
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, NormalisesOrRefuses) {
  const NameCase& c = GetParam();
  const auto result = NormaliseFileName(c.given, "/home/Sam");
  if (c.refused != 0) {
    ASSERT_TRUE(std::holds_alternative<NameRefused>(result)) << c.given;
    EXPECT_EQ(std::get<NameRefused>(result).failure_number, c.refused) << c.given;
  } else {
    ASSERT_TRUE(std::holds_alternative<FullName>(result)) << c.given;
    EXPECT_EQ(std::get<FullName>(result).dos, c.full) << c.given;
  }
}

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

TEST(FileName, FullNameMayNotPass129Characters) {
  // "C:\" + 124 characters of directory + "\" + "A" comes to 129 exactly.
  const std::string dir = "/" + std::string(124, 'd');
  EXPECT_TRUE(std::holds_alternative<FullName>(NormaliseFileName("A", dir)));
  const auto refused = NormaliseFileName("AB", dir);
  ASSERT_TRUE(std::holds_alternative<NameRefused>(refused));
  EXPECT_EQ(std::get<NameRefused>(refused).failure_number, failure::kBadFileName);
}

TEST(FileName, CurrentDirectoryPartsAreKeptAsTheyStand) {
  const auto result = NormaliseFileName("x", "/Home Dir/long.directory.name");
  ASSERT_TRUE(std::holds_alternative<FullName>(result));
  const FullName& full = std::get<FullName>(result);
  EXPECT_EQ(full.dos, "C:\\Home Dir\\long.directory.name\\X");
  ASSERT_EQ(full.parts.size(), 3u);
  EXPECT_TRUE(full.parts[0].from_current_directory);
  EXPECT_FALSE(full.parts[2].from_current_directory);
}

}  // namespace
}  // namespace purgolix::io
