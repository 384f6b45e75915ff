/*
 * Folds a string byte by byte in place, its length unchanged.
 */
#include "platform/letter_case.hpp"

namespace purgolix::platform {

void FoldInPlace(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
}

}  // namespace purgolix::platform
