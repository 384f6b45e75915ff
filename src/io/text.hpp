// Text strings: 0 to 32,767 bytes of any value, each holding its room in the memory pool
// for as long as it lives.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "io/memory_pool.hpp"

namespace purgolix::io {

class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;  // the empty text occupies nothing
  // A text of these bytes, charged to the pool; failure 14 when it finds no room.
  Text(MemoryPool& pool, std::string bytes,
       std::source_location site = std::source_location::current());

  Text(Text&&) noexcept = default;
  Text& operator=(Text&&) noexcept = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  const std::string& bytes() const { return bytes_; }
  std::string_view view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }

 private:
  std::string bytes_;
  PoolCharge charge_;
};

// The room of a text of `length` bytes made by a join: failure 14 when the pool has no room
// for it, else failure 5 "Illegal function call" past 32,767 bytes.
PoolCharge ChargeJoin(MemoryPool& pool, std::size_t length,
                      std::source_location site = std::source_location::current());

// A new text of a followed by b; failure 14 when the pool has no room for it, else failure 5
// "Illegal function call" past 32,767 bytes. a and b stay held meanwhile.
Text Join(MemoryPool& pool, std::string_view a, std::string_view b,
          std::source_location site = std::source_location::current());

// Letters a to z folded to A to Z; every other byte, 0x80 and above included, unchanged.
constexpr unsigned char FoldByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
void FoldInPlace(std::string& bytes);

}  // namespace purgolix::io
