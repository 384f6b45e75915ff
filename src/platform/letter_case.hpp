// The one case rule of the system's text: only the letters a to z have an upper-case form.
#pragma once

#include <string>

namespace purgolix::platform {

// Letters a to z folded to A to Z; every other byte, 0x80 and above included, unchanged.
constexpr unsigned char FoldByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
void FoldInPlace(std::string& bytes);

}  // namespace purgolix::platform
