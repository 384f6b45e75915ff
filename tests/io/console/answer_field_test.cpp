#include "io/console/answer_field.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace purgolix::io {
namespace {

struct FieldCase {
  std::string_view answer;
  std::optional<std::string_view> field;  // nothing: refused
};

class AnswerFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AnswerFieldTest, GivesTheFieldOrRefuses) {
  const FieldCase& c = GetParam();
  const std::optional<std::string_view> field = ParseAnswerField(c.answer);
  ASSERT_EQ(field.has_value(), c.field.has_value()) << '[' << c.answer << ']';
  if (field) {
    EXPECT_EQ(*field, *c.field) << '[' << c.answer << ']';
  }
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Plain, AnswerFieldTest,
    ::testing::Values(FieldCase{"", ""}, FieldCase{"DATA.TXT", "DATA.TXT"},
                      FieldCase{"  DATA.TXT  ", "DATA.TXT"},
                      FieldCase{"\t\n data.txt", "data.txt"},  // all three blanks lead
                      FieldCase{"   ", ""},                    // blanks alone: empty
                      FieldCase{"a b  c ", "a b  c"},          // inner spaces stay
                      FieldCase{"name\t", "name\t"},           // only spaces trail off
                      FieldCase{"name\t ", "name\t"},
                      FieldCase{"x\"y\"", "x\"y\""},                // a quote inside is plain
                      FieldCase{"\xFE\x01\x1A", "\xFE\x01\x1A"}));  // any byte is a character

INSTANTIATE_TEST_SUITE_P(
    Quoted, AnswerFieldTest,
    ::testing::Values(FieldCase{"\"A,B.TXT\"", "A,B.TXT"},
                      FieldCase{"  \" padded \"  ", " padded "},  // nothing trimmed inside
                      FieldCase{"\"open to the end  ", "open to the end  "},
                      FieldCase{"\"  lead", "  lead"}, FieldCase{"\"\"", ""}, FieldCase{"\"", ""},
                      FieldCase{"\"x\"\t\n ", "x"}));  // blanks after the close

INSTANTIATE_TEST_SUITE_P(
    Refused, AnswerFieldTest,
    ::testing::Values(FieldCase{"A,B.TXT", std::nullopt}, FieldCase{",", std::nullopt},
                      FieldCase{"name,", std::nullopt}, FieldCase{"  ,x", std::nullopt},
                      FieldCase{"\"x\" y", std::nullopt},  // text after the close
                      FieldCase{"\"x\",", std::nullopt}, FieldCase{"\"x\"\"y\"", std::nullopt}));

}  // namespace
}  // namespace purgolix::io
