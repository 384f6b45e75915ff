/*
 * Checks the code page 437 table in both directions, then the UTF-8 encoder. Samples pin single
 * glyphs, and a round trip over the bytes catches duplicate glyphs and a reverse lookup that
 * disagrees.
 */
#include "platform/terminal/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace purgolix::platform {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x82, U'\u00E9'}, {0x90, U'\u00C9'}, {0x9C, U'\u00A3'}, {0x9E, U'\u20A7'}, {0xA8, U'\u00BF'},
      {0xB0, U'\u2591'}, {0xC5, U'\u253C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xEE, U'\u03B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437, EveryByteButTheBlankComesBackFromItsGlyph) {
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 and 0x20 both give a space, which goes back to 0x20. An int counter
  // can reach 256; a std::uint8_t would wrap to 0 and loop forever.
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_TRUE(seen.insert(kCp437ToUnicode[byte]).second) << "glyph twice, byte " << b;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte) << "byte " << b;
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  // U+007F has no byte: the glyph of 0x7F is U+2302.
  for (const char32_t cp : {U'\0', U'\u007F', U'\u00C0', U'\u20AC', U'\uFFFD', U'\U0001F600'}) {
    EXPECT_EQ(UnicodeToCp437(cp), std::nullopt) << "U+" << std::hex << std::uint32_t{cp};
  }
}

TEST(Cp437, AppendUtf8EncodesEachLength) {
  struct Case {
    char32_t code_point;
    std::string utf8;
  };
  // Neighbours straddle each change of length, as U+07FF in two bytes and U+0800 in three; what
  // UTF-8 cannot encode becomes U+FFFD.
  const Case cases[] = {
      {U'A', "A"},
      {U'\u007F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u00E9', "\xC3\xA9"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u25A0', "\xE2\x96\xA0"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},    // a surrogate
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
  };
  for (const Case& c : cases) {
    // Text already present must survive the call.
    std::string out = "x";
    AppendUtf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << std::uint32_t{c.code_point};
  }
}

}  // namespace
}  // namespace purgolix::platform
