// Text strings: 0 to 32,767 bytes of any value, each holding its room in the memory pool
// for as long as it lives.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

#include "io/memory_pool.hpp"
#include "platform/letter_case.hpp"

namespace purgolix::io {

class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;  // the empty text occupies nothing
  // A text of these bytes, charged to the pool; failure 14 when it finds no room.
  Text(MemoryPool& pool, std::string bytes,
       std::source_location site = std::source_location::current());
  // The same for bytes that lie elsewhere, copied once into the text.
  Text(MemoryPool& pool, const char* bytes, std::size_t length,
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

// The fold of a to z, which the host's case-blind names use too.
using platform::FoldByte;
using platform::FoldInPlace;

}  // namespace purgolix::io
