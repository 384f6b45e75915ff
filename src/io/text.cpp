#include "io/text.hpp"

#include "io/failure.hpp"

namespace purgolix::io {

Text::Text(MemoryPool& pool, std::string bytes, std::source_location site)
    : bytes_(std::move(bytes)), charge_(pool.ChargeText(bytes_.size(), site)) {}

Text::Text(MemoryPool& pool, const char* bytes, std::size_t length, std::source_location site)
    : bytes_(bytes, length), charge_(pool.ChargeText(bytes_.size(), site)) {}

PoolCharge ChargeJoin(MemoryPool& pool, std::size_t length, std::source_location site) {
  // The room is sought first, so a pool too full for the join says so before the length.
  PoolCharge room = pool.ChargeText(length, site);
  if (length > Text::kMaxLength) RaiseFailure(failure::kIllegalFunctionCall, site);
  return room;
}

Text Join(MemoryPool& pool, std::string_view a, std::string_view b, std::source_location site) {
  ChargeJoin(pool, a.size() + b.size(), site).Release();  // fail before building anything
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return Text(pool, std::move(joined), site);
}

}  // namespace purgolix::io
