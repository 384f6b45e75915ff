#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace purgolix::platform {

// Internal linkage: other tests may print keys their own way.
static void PrintTo(Key key, std::ostream* os) {
  *os << "{kind " << static_cast<int>(key.kind) << ", value " << static_cast<int>(key.value) << "}";
}

namespace {

constexpr Key K(KeyKind kind) { return {kind, 0}; }
constexpr Key F(std::uint8_t n) { return {KeyKind::kFunction, n}; }
constexpr Key Alt(char c) { return {KeyKind::kAlt, static_cast<std::uint8_t>(c)}; }
constexpr Key B(int b) { return Key::Byte(static_cast<std::uint8_t>(b)); }
constexpr Key kUnknown = K(KeyKind::kUnknown);

void FeedAll(KeyDecoder& decoder, const std::string& bytes, std::vector<Key>& out) {
  for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), out);
}

std::vector<Key> Decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  std::vector<Key> out;
  FeedAll(decoder, bytes, out);
  EXPECT_FALSE(decoder.Pending()) << "bytes left held";
  return out;
}

std::vector<Key> DecodeThenTimeOut(const std::string& bytes) {
  KeyDecoder decoder(true);
  std::vector<Key> out;
  FeedAll(decoder, bytes, out);
  EXPECT_TRUE(decoder.Pending());
  decoder.TimedOut(out);
  EXPECT_FALSE(decoder.Pending());
  return out;
}

struct KeyCase {
  std::string bytes;
  Key key;
};

// What each terminal sends for the keys the answer editor tells apart.
const KeyCase kTerminalKeys[] = {
    // Arrows, CSI and SS3 (application cursor mode).
    {"\x1b[A", K(KeyKind::kUp)},
    {"\x1b[B", K(KeyKind::kDown)},
    {"\x1b[C", K(KeyKind::kRight)},
    {"\x1b[D", K(KeyKind::kLeft)},
    {"\x1bOA", K(KeyKind::kUp)},
    {"\x1bOB", K(KeyKind::kDown)},
    {"\x1bOC", K(KeyKind::kRight)},
    {"\x1bOD", K(KeyKind::kLeft)},
    // Home and End in every form.
    {"\x1b[H", K(KeyKind::kHome)},
    {"\x1b[F", K(KeyKind::kEnd)},
    {"\x1bOH", K(KeyKind::kHome)},
    {"\x1bOF", K(KeyKind::kEnd)},
    {"\x1b[1~", K(KeyKind::kHome)},
    {"\x1b[4~", K(KeyKind::kEnd)},
    {"\x1b[7~", K(KeyKind::kHome)},
    {"\x1b[8~", K(KeyKind::kEnd)},
    {"\x1b[2~", K(KeyKind::kInsert)},
    {"\x1b[3~", K(KeyKind::kDelete)},
    {"\x1b[5~", K(KeyKind::kPageUp)},
    {"\x1b[6~", K(KeyKind::kPageDown)},
    // Function keys: SS3, the numbered forms with their gaps, the Linux console.
    {"\x1bOP", F(1)},
    {"\x1bOQ", F(2)},
    {"\x1bOR", F(3)},
    {"\x1bOS", F(4)},
    {"\x1b[11~", F(1)},
    {"\x1b[12~", F(2)},
    {"\x1b[13~", F(3)},
    {"\x1b[14~", F(4)},
    {"\x1b[15~", F(5)},
    {"\x1b[17~", F(6)},
    {"\x1b[18~", F(7)},
    {"\x1b[19~", F(8)},
    {"\x1b[20~", F(9)},
    {"\x1b[21~", F(10)},
    {"\x1b[23~", F(11)},
    {"\x1b[24~", F(12)},
    {"\x1b[[A", F(1)},
    {"\x1b[[B", F(2)},
    {"\x1b[[C", F(3)},
    {"\x1b[[D", F(4)},
    {"\x1b[[E", F(5)},
    // Ctrl keys: xterm's modifier parameter and rxvt's own forms.
    {"\x1b[1;5D", K(KeyKind::kCtrlLeft)},
    {"\x1b[1;5C", K(KeyKind::kCtrlRight)},
    {"\x1bOd", K(KeyKind::kCtrlLeft)},
    {"\x1bOc", K(KeyKind::kCtrlRight)},
    {"\x1b[1;5H", K(KeyKind::kCtrlHome)},
    {"\x1b[1;5F", K(KeyKind::kCtrlEnd)},
    {"\x1b[7^", K(KeyKind::kCtrlHome)},
    {"\x1b[8^", K(KeyKind::kCtrlEnd)},
    {"\x1b[5;5~", K(KeyKind::kCtrlPageUp)},
    {"\x1b[6;5~", K(KeyKind::kCtrlPageDown)},
    {"\x1b[5^", K(KeyKind::kCtrlPageUp)},
    {"\x1b[6^", K(KeyKind::kCtrlPageDown)},
    {"\x1b[Z", K(KeyKind::kShiftTab)},
    // Alt with a letter or a digit.
    {"\x1b"
     "a",
     Alt('A')},
    {"\x1b"
     "z",
     Alt('Z')},
    {"\x1b"
     "Q",
     Alt('Q')},
    {"\x1b"
     "0",
     Alt('0')},
    {"\x1b"
     "9",
     Alt('9')},
};

TEST(KeyDecoder, DecodesEveryTerminalsSequences) {
  for (const KeyCase& c : kTerminalKeys) {
    EXPECT_EQ(Decode(c.bytes), std::vector<Key>{c.key}) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, HoldsASequenceUntilItsLastByte) {
  for (const KeyCase& c : kTerminalKeys) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyDecoder decoder(true);
    std::vector<Key> out;
    for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
      decoder.Feed(static_cast<std::uint8_t>(c.bytes[i]), out);
      EXPECT_TRUE(out.empty());
      EXPECT_TRUE(decoder.Pending());
    }
    decoder.Feed(static_cast<std::uint8_t>(c.bytes.back()), out);
    EXPECT_EQ(out, std::vector<Key>{c.key});
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoder, SequencesBackToBackEachGiveTheirKey) {
  std::string all;
  std::vector<Key> expected;
  for (const KeyCase& c : kTerminalKeys) {
    all += c.bytes;
    all += 'x';
    expected.push_back(c.key);
    expected.push_back(B('x'));
  }
  EXPECT_EQ(Decode(all), expected);
}

TEST(KeyDecoder, PlainBytes) {
  const KeyCase cases[] = {
      {"a", B('a')},     {"Z", B('Z')},     {" ", B(' ')},  {"~", B('~')},
      {"\r", B(13)},     {"\t", B(9)},      {"\x03", B(3)}, {"\x01", B(1)},
      {"\x1d", B(0x1D)}, {"\x1c", B(0x1C)}, {"\n", B(10)},  {std::string(1, '\0'), B(0)},
      {"\x7f", B(8)},    {"\x08", B(8)},  // Backspace either way
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Decode(c.bytes), std::vector<Key>{c.key}) << testing::PrintToString(c.bytes);
  }
}

struct KeysCase {
  std::string bytes;
  std::vector<Key> keys;
};

template <std::size_t N>
void ExpectAll(const KeysCase (&cases)[N], bool utf8 = true) {
  for (const KeysCase& c : cases) {
    EXPECT_EQ(Decode(c.bytes, utf8), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, ModifiersGiveTheCtrlKeysOrTheirOwnUnknownKey) {
  const KeysCase cases[] = {
      // Shift leaves an editing key as it is; Ctrl-Shift is Ctrl.
      {"\x1b[1;2D", {K(KeyKind::kLeft)}},
      {"\x1b[3;2~", {K(KeyKind::kDelete)}},
      {"\x1b[d", {K(KeyKind::kLeft)}},     // rxvt Shift-Left
      {"\x1b[2$", {K(KeyKind::kInsert)}},  // rxvt Shift-Ins
      {"\x1b[1;6C", {K(KeyKind::kCtrlRight)}},
      {"\x1b[7@", {K(KeyKind::kCtrlHome)}},  // rxvt Ctrl-Shift-Home
      {"\x1bO5D", {K(KeyKind::kCtrlLeft)}},  // older terminals, modifier alone
      {"\x1b[;5D", {K(KeyKind::kCtrlLeft)}},
      {"\x1b[1;69D", {K(KeyKind::kCtrlLeft)}},  // kitty, Caps Lock on
      // Keys without a Ctrl form of their own, Alt and Meta, modified function keys.
      {"\x1b[1;5A", {kUnknown}},
      {"\x1bOa", {kUnknown}},  // rxvt Ctrl-Up
      {"\x1b[3;5~", {kUnknown}},
      {"\x1b[2^", {kUnknown}},
      {"\x1b[1;3D", {kUnknown}},
      {"\x1b[1;7D", {kUnknown}},
      {"\x1b[1;9D", {kUnknown}},
      {"\x1b[5;3~", {kUnknown}},
      {"\x1b[1;2P", {kUnknown}},
      {"\x1b[15;2~", {kUnknown}},
      {"\x1b[11^", {kUnknown}},
      {"\x1b[1;5Z", {kUnknown}},
      // Malformed forms of known keys.
      {"\x1b[2;5D", {kUnknown}},
      {"\x1b[1;5;1D", {kUnknown}},
      {"\x1b[5;5^", {kUnknown}},
  };
  ExpectAll(cases);
}

TEST(KeyDecoder, SwallowsAnyOtherCsiSequenceWhole) {
  const KeysCase cases[] = {
      {"\x1b[16~x", {kUnknown, B('x')}},  // the gaps between the function keys
      {"\x1b[22~x", {kUnknown, B('x')}},
      {"\x1b[25~x", {kUnknown, B('x')}},
      {"\x1b[0~x", {kUnknown, B('x')}},
      {"\x1b[~x", {kUnknown, B('x')}},
      {"\x1b[?1;2cx", {kUnknown, B('x')}},  // a device attributes answer
      {"\x1b[>0;276;0cx", {kUnknown, B('x')}},
      {"\x1b[200~ab\x1b[201~", {kUnknown, B('a'), B('b'), kUnknown}},
      {"\x1b[1:5Dx", {kUnknown, B('x')}},
      {"\x1b[2 q\x1b[D", {kUnknown, K(KeyKind::kLeft)}},   // an intermediate byte
      {"\x1b[99$~x", {kUnknown, B('x')}},                  // '$' after a number that is no key
      {"\x1b[1 2D\x1b[D", {kUnknown, K(KeyKind::kLeft)}},  // a parameter after an intermediate
      {"\x1b[1Ix", {kUnknown, B('x')}},
      {"\x1b[[Zx", {kUnknown, B('x')}},
      {"\x1bOzx", {kUnknown, B('x')}},
      {"\x1b[" + std::string(100, '1') + ";5D\x1b[D", {kUnknown, K(KeyKind::kLeft)}},
      {"\x1b[" + std::string(100, ';') + "Dx", {kUnknown, B('x')}},
  };
  ExpectAll(cases);
}

// Three numbers before M are urxvt's mouse report, no key at all (see below).
TEST(KeyDecoder, EveryFinalByteEndsACsiSequenceAsOneKey) {
  for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
    for (const std::string parameters : {"?1", "1;3;5", "4 "}) {
      if (final_byte == 'M' && parameters == "1;3;5") continue;
      const std::string bytes = "\x1b[" + parameters + static_cast<char>(final_byte) + "x";
      EXPECT_EQ(Decode(bytes), (std::vector<Key>{kUnknown, B('x')}))
          << testing::PrintToString(bytes);
    }
  }
}

TEST(KeyDecoder, AByteThatCannotContinueASequenceEndsIt) {
  const KeysCase cases[] = {
      // Esc then another key: the Esc is not lost.
      {"\x1b\x1b[A", {B(27), K(KeyKind::kUp)}},
      {"\x1b\x1b\x1b", {B(27), B(27), B(27)}},
      {"\x1b\r", {B(27), B(13)}},
      {"\x1b\x7f", {B(27), B(8)}},
      {"\x1b\xc3\xa9", {B(27), B(0x82)}},
      // Alt with anything but a letter or digit is a key of its own.
      {"\x1b.", {kUnknown}},
      {"\x1b ", {kUnknown}},
      // A sequence cut short by a control byte or a new ESC.
      {"\x1b[1;\r", {kUnknown, B(13)}},
      {"\x1b[\x1b[B", {kUnknown, K(KeyKind::kDown)}},
      {"\x1b[[\x1bOP", {kUnknown, F(1)}},
      {"\x1bO5\x1b", {kUnknown, B(27)}},
      {"\x1bO\r", {Alt('O'), B(13)}},
      {"\x1bO x", {Alt('O'), B(' '), B('x')}},
      {"\x1b[1\xc3\xa9", {kUnknown, B(0x82)}},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyDecoder decoder(true);
    std::vector<Key> out;
    FeedAll(decoder, c.bytes, out);
    decoder.TimedOut(out);  // a lone ESC left at the end
    EXPECT_EQ(out, c.keys);
  }
}

TEST(KeyDecoder, TimeOutTurnsWhatIsHeldIntoOneKey) {
  const KeysCase cases[] = {
      {"\x1b", {B(27)}},
      {"\x1bO", {Alt('O')}},
      {"\x1b[", {kUnknown}},
      {"\x1b[1", {kUnknown}},
      {"\x1b[1;5", {kUnknown}},
      {"\x1b[2 ", {kUnknown}},
      {"\x1b[[", {kUnknown}},
      {"\x1bO5", {kUnknown}},
      {"\xc3", {kUnknown}},
      {"\xe2\x96", {kUnknown}},
      {"ab\x1b", {B('a'), B('b'), B(27)}},
  };
  for (const KeysCase& c : cases) {
    EXPECT_EQ(DecodeThenTimeOut(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, StartsAfreshAfterATimeOut) {
  KeyDecoder decoder(true);
  std::vector<Key> out;
  decoder.TimedOut(out);
  EXPECT_TRUE(out.empty());
  FeedAll(decoder, "\x1b[1;", out);
  decoder.TimedOut(out);
  FeedAll(decoder, "5D", out);
  decoder.TimedOut(out);
  EXPECT_EQ(out, (std::vector<Key>{kUnknown, B('5'), B('D')}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, Utf8CharactersBecomeTheirCodePageByte) {
  const KeysCase cases[] = {
      {"\xc3\xa9", {B(0x82)}},      // é
      {"\xc3\x89", {B(0x90)}},      // É
      {"\xc2\xa3", {B(0x9C)}},      // £
      {"\xc3\x87", {B(0x80)}},      // Ç
      {"\xc2\xa0", {B(0xFF)}},      // no-break space
      {"\xce\xb1", {B(0xE0)}},      // α
      {"\xe2\x96\xa0", {B(0xFE)}},  // ■
      {"\xe2\x95\xac", {B(0xCE)}},  // ╬
      {"\xe2\x82\xa7", {B(0x9E)}},  // ₧
      {"a\xc3\xa9z", {B('a'), B(0x82), B('z')}},
      // Characters that the code page lacks, and glyphs of the control bytes.
      {"\xe2\x82\xac", {kUnknown}},      // €
      {"\xf0\x9f\x98\x80", {kUnknown}},  // an emoji
      {"\xe2\x98\xba", {kUnknown}},      // ☺, the glyph of 0x01
      {"\xe2\x8c\x82", {kUnknown}},      // ⌂, the glyph of 0x7F
      // Ill-formed UTF-8: each byte that cannot belong is one unknown key.
      {"\xa9", {kUnknown}},
      {"\xc0\xa9", {kUnknown, kUnknown}},
      {"\xe0\x80\x80", {kUnknown, kUnknown, kUnknown}},                // overlong
      {"\xed\xa0\x80", {kUnknown, kUnknown, kUnknown}},                // a surrogate
      {"\xf4\x90\x80\x80", {kUnknown, kUnknown, kUnknown, kUnknown}},  // above U+10FFFF
      {"\xff", {kUnknown}},
      {"\xc3"
       "a",
       {kUnknown, B('a')}},
      {"\xe2\x96"
       "a",
       {kUnknown, B('a')}},
      {"\xc3\x1b[A", {kUnknown, K(KeyKind::kUp)}},
  };
  ExpectAll(cases);
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreCharactersAsTheyAre) {
  const KeysCase cases[] = {
      {"\x82", {B(0x82)}},
      {"\xc3\xa9", {B(0xC3), B(0xA9)}},
      {"\xff\x80", {B(0xFF), B(0x80)}},
      {"\x1b[A\xe1", {K(KeyKind::kUp), B(0xE1)}},
  };
  ExpectAll(cases, false);
}

// The kitty keyboard protocol (CSI code ; modifier u, with :shifted and :event where its
// flags ask for them) and xterm's modifyOtherKeys (CSI 27 ; modifier ; code ~) name the keys
// by character code: those the answer editor knows decode as the keys themselves.
TEST(KeyDecoder, KeysSentByCharacterCodeAreTheKeysTheyName) {
  const KeysCase cases[] = {
      // kitty: Ctrl-C, Esc, Enter and the editor's other keys.
      {"\x1b[99;5u", {B(3)}},
      {"\x1b[27u", {B(27)}},
      {"\x1b[13u", {B(13)}},
      {"\x1b[57414u", {B(13)}},  // Enter of the keypad
      {"\x1b[9u", {B(9)}},
      {"\x1b[9;2u", {K(KeyKind::kShiftTab)}},
      {"\x1b[127u", {B(8)}},
      {"\x1b[13;2u", {B(13)}},
      {"\x1b[13;5u", {B(10)}},  // Ctrl-Enter: the line feed, which the editor ignores
      // Ctrl-letters, Ctrl-Shift as Ctrl, and the Ctrl forms of [ \ ].
      {"\x1b[97;5u", {B(1)}},
      {"\x1b[122;5u", {B(26)}},
      {"\x1b[99;6u", {B(3)}},
      {"\x1b[92;5u", {B(0x1C)}},
      {"\x1b[93;5u", {B(0x1D)}},
      {"\x1b[91;5u", {B(27)}},
      // Lock keys in force change nothing; events: pressed and repeated count, let go does not.
      {"\x1b[99;69u", {B(3)}},
      {"\x1b[99;133u", {B(3)}},
      {"\x1b[99;5:1u", {B(3)}},
      {"\x1b[99;5:2u", {B(3)}},
      {"\x1b[99;5:3ux", {B('x')}},
      // Every key sent as a code: characters, Shift from the letter or the shifted code.
      {"\x1b[97u", {B('a')}},
      {"\x1b[97;2u", {B('A')}},
      {"\x1b[49:33;2u", {B('!')}},
      {"\x1b[49;2u", {kUnknown}},  // Shift-1, with no word of what it types
      {"\x1b[97;;97u", {B('a')}},  // with the text typed
      {"\x1b[233u", {B(0x82)}},    // é
      {"\x1b[8364u", {kUnknown}},  // €, not in the code page
      // Shift, Ctrl or Caps Lock pressed on its own is no key.
      {"\x1b[57441;2ux", {B('x')}},
      {"\x1b[57442;5ux", {B('x')}},
      {"\x1b[57358ux", {B('x')}},
      // Alt with a letter or digit; other modifiers and combinations are keys the editor lacks.
      {"\x1b[97;3u", {Alt('A')}},
      {"\x1b[55;3u", {Alt('7')}},
      {"\x1b[99;7u", {kUnknown}},
      {"\x1b[99;9u", {kUnknown}},
      {"\x1b[27;3u", {kUnknown}},
      {"\x1b[9;5u", {kUnknown}},
      {"\x1b[49;5u", {kUnknown}},
      {"\x1b[57376u", {kUnknown}},  // F13
      {"\x1b[u", {kUnknown}},
      {"\x1b[1:2:3:4u", {kUnknown}},
      // modifyOtherKeys.
      {"\x1b[27;5;99~", {B(3)}},
      {"\x1b[27;5;13~", {B(10)}},
      {"\x1b[27;2;13~", {B(13)}},
      {"\x1b[27;2;9~", {K(KeyKind::kShiftTab)}},
      {"\x1b[27;5;97~", {B(1)}},
      {"\x1b[27;1;27~", {B(27)}},
      {"\x1b[27;5;127~", {B(8)}},
      {"\x1b[27;3;120~", {Alt('X')}},
      {"\x1b[27;5;9~", {kUnknown}},
      {"\x1b[28;5;99~", {kUnknown}},
  };
  ExpectAll(cases);
}

// Reports that the terminal sends on its own (mouse tracking left on by another program,
// focus reporting) are events: no key at all, and no byte of them a character.
TEST(KeyDecoder, MouseAndFocusReportsAreNoKeys) {
  const KeysCase cases[] = {
      {"a\x1b[M *%c", {B('a'), B('c')}},            // X10: a click
      {"a\x1b[M`*%c", {B('a'), B('c')}},            // a wheel step
      {"\x1b[M#\xff\xffx", {B('x')}},               // far out: any byte
      {"\x1b[M\x1b[A\x1b[D", {K(KeyKind::kLeft)}},  // three bytes, whatever they are
      {"\x1b[M \xc3\xa9x", {B('x')}},               // never UTF-8
      {"\x1b[<0;12;5Mx\x1b[<0;12;5m", {B('x')}},    // SGR: pressed, let go
      {"\x1b[32;12;5Mx", {B('x')}},                 // urxvt
      {"\x1b[Ix\x1b[O", {B('x')}},                  // focus in, out
      {"\x1b[M *%\x1b[M *%\x1b[<64;1;1M", {}},      // back to back
  };
  ExpectAll(cases);
  EXPECT_EQ(DecodeThenTimeOut("\x1b[M *"), std::vector<Key>{kUnknown}) << "cut short";
}

TEST(KeyDecoder, CursorReportIsKeptAndIsNoKey) {
  KeyDecoder decoder(true);
  std::vector<Key> out;
  EXPECT_EQ(decoder.TakeCursorReport(), std::nullopt);
  FeedAll(decoder, "a\x1b[12;40Rb", out);
  EXPECT_EQ(out, (std::vector<Key>{B('a'), B('b')}));
  EXPECT_EQ(decoder.TakeCursorReport(), (ScreenPosition{12, 40}));
  EXPECT_EQ(decoder.TakeCursorReport(), std::nullopt);

  FeedAll(decoder, "\x1b[1;1R\x1b[25;132R", out);
  EXPECT_EQ(decoder.TakeCursorReport(), (ScreenPosition{25, 132}));
  FeedAll(decoder, "\x1b[;R", out);
  EXPECT_EQ(decoder.TakeCursorReport(), (ScreenPosition{1, 1}));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, WhatLooksLikeACursorReportButIsNotOne) {
  const KeysCase cases[] = {
      {"\x1b[R", {F(3)}},
      {"\x1b[5R", {kUnknown}},
      {"\x1b[1;2;3R", {kUnknown}},
      {"\x1b[?12;40R", {kUnknown}},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    KeyDecoder decoder(true);
    std::vector<Key> out;
    FeedAll(decoder, c.bytes, out);
    EXPECT_EQ(out, c.keys);
    EXPECT_EQ(decoder.TakeCursorReport(), std::nullopt);
  }
}

// Finding a late cursor report among the bytes the terminal holds: the first whole one, or
// the beginning of one at their end, which more bytes may complete.
TEST(FindCursorReport, FindsAWholeReportOrTheBeginningOfOneAtTheEnd) {
  struct Case {
    std::string bytes;
    std::optional<CursorReportSpan> found;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"\x1b[12;40R", CursorReportSpan{0, 8, true}},
      {"ab\x1b[1;1Rcd", CursorReportSpan{2, 6, true}},
      {"\x1b[A\x1b\x1b[;R", CursorReportSpan{4, 4, true}},
      {"\x1b[1;1R\x1b[2;2R", CursorReportSpan{0, 6, true}},
      {"\x1b[99999;99999R", CursorReportSpan{0, 14, true}},
      // Its beginning, at the end only.
      {"a\x1b", CursorReportSpan{1, 1, false}},
      {"\x1b[", CursorReportSpan{0, 2, false}},
      {"\x1b[12;4", CursorReportSpan{0, 6, false}},
      {"\x1b[12;x", std::nullopt},
      // Not a report: another final byte, more parameters, too many digits, a marker.
      {"\x1b[1;5D", std::nullopt},
      {"\x1b[5R", std::nullopt},
      {"\x1b[1;2;3R", std::nullopt},
      {"\x1b[123456;1R", std::nullopt},
      {"\x1b[?1;1R", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const std::optional<CursorReportSpan> found = FindCursorReport(c.bytes);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (!found) continue;
    EXPECT_EQ(found->start, c.found->start);
    EXPECT_EQ(found->length, c.found->length);
    EXPECT_EQ(found->complete, c.found->complete);
  }
}

}  // namespace
}  // namespace purgolix::platform
