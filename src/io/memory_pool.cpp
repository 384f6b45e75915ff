/*
 * Counts bytes against a pool and ties each count to a PoolCharge, which gives them back when
 * released, assigned over or destroyed.
 */
#include "io/memory_pool.hpp"

#include <utility>

#include "io/failure.hpp"

namespace purgolix::io {

PoolCharge::PoolCharge(PoolCharge&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

PoolCharge& PoolCharge::operator=(PoolCharge&& other) noexcept {
  if (this != &other) {
    // Must come before the overwrite, which loses the record of what this charge owes its pool.
    Release();
    pool_ = std::exchange(other.pool_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

PoolCharge::~PoolCharge() { Release(); }

void PoolCharge::Release() {
  if (pool_ != nullptr) pool_->Give(bytes_);
  // Cleared so that the destructor, running after an earlier Release, gives nothing back twice.
  pool_ = nullptr;
  bytes_ = 0;
}

PoolCharge MemoryPool::ChargeText(std::size_t length, std::source_location site) {
  return Take(TextCost(length), failure::kOutOfStringSpace, site);
}

PoolCharge MemoryPool::ChargeBlock(std::size_t bytes, std::source_location site) {
  return Take(bytes, failure::kOutOfMemory, site);
}

PoolCharge MemoryPool::Take(std::size_t bytes, int failure_number,
                            const std::source_location& site) {
  // Tested before used_ grows, so a refusal leaves the count unchanged; a request for exactly
  // free() bytes passes.
  if (bytes > free()) RaiseFailure(failure_number, site);
  used_ += bytes;
  return PoolCharge(this, bytes);
}

}  // namespace purgolix::io
