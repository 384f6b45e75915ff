// Code page 437, the PC's character set, as Unicode: the screen shows each byte as its glyph
// and the keyboard turns typed Unicode characters back into bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace purgolix::platform {

// The glyph of every byte. The control bytes 0x01-0x1F and 0x7F are their pictures (a smiley,
// the card suits, arrows, a house), as the PC's text screen shows them; 0x00 shows as a blank.
extern const std::array<char32_t, 256> kCp437ToUnicode;

char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is `code_point`; empty when code page 437 has none. U+0020 gives 0x20
// (never 0x00, which only shows as a blank).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of `code_point`; a surrogate or a value above U+10FFFF is
// appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace purgolix::platform
