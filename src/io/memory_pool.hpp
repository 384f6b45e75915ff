// The memory pool that all texts, the word list and the channels' blocks share. It is an
// account, not an allocator: the host's own memory is never the limit, the pool's size is.
#pragma once

#include <cstddef>
#include <source_location>

namespace purgolix::io {

class MemoryPool;

// One piece of the pool held by its owner; given back when the charge goes away.
class PoolCharge {
 public:
  PoolCharge() = default;
  PoolCharge(const PoolCharge&) = delete;
  PoolCharge& operator=(const PoolCharge&) = delete;
  PoolCharge(PoolCharge&& other) noexcept;
  PoolCharge& operator=(PoolCharge&& other) noexcept;
  ~PoolCharge();

  std::size_t bytes() const { return bytes_; }
  void Release();

 private:
  friend class MemoryPool;
  PoolCharge(MemoryPool* pool, std::size_t bytes) : pool_(pool), bytes_(bytes) {}
  MemoryPool* pool_ = nullptr;
  std::size_t bytes_ = 0;
};

class MemoryPool {
 public:
  static constexpr std::size_t kCapacity = 60194;

  explicit MemoryPool(std::size_t capacity = kCapacity) : capacity_(capacity) {}
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // What a text of this length occupies: its length rounded up to even, plus 2; nothing
  // for the empty text.
  static constexpr std::size_t TextCost(std::size_t length) {
    return length == 0 ? 0 : length + (length & 1u) + 2;
  }
  // What the word list of this many entries occupies.
  static constexpr std::size_t ListCost(std::size_t entries) { return 4 * entries + 8; }

  // Room for a text; failure 14 "Out of string space" when there is none.
  PoolCharge ChargeText(std::size_t length,
                        std::source_location site = std::source_location::current());
  // Room for a block (a list or a channel); failure 7 "Out of memory" when there is none.
  PoolCharge ChargeBlock(std::size_t bytes,
                         std::source_location site = std::source_location::current());

  // Whether a text of this length would find room now, without taking it.
  bool TextFits(std::size_t length) const { return TextCost(length) <= free(); }

  std::size_t capacity() const { return capacity_; }
  std::size_t used() const { return used_; }
  std::size_t free() const { return capacity_ - used_; }

 private:
  friend class PoolCharge;
  PoolCharge Take(std::size_t bytes, int failure_number, const std::source_location& site);
  void Give(std::size_t bytes) { used_ -= bytes; }

  std::size_t capacity_;
  std::size_t used_ = 0;
};

}  // namespace purgolix::io
