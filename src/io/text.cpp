#include "io/text.hpp"

#include "io/failure.hpp"

namespace purgolix::io {

Text::Text(MemoryPool& pool, std::string bytes, std::source_location site)
    : charge_(pool.ChargeText(bytes.size(), site)) {
  bytes_ = std::move(bytes);
}

Text Join(MemoryPool& pool, std::string_view a, std::string_view b, std::source_location site) {
  // The room is sought first, so a pool too full for the join says so before the length.
  pool.ChargeText(a.size() + b.size(), site).Release();  // fail before building anything
  if (a.size() + b.size() > Text::kMaxLength) RaiseFailure(failure::kIllegalFunctionCall, site);
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return Text(pool, std::move(joined), site);
}

void FoldInPlace(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
}

}  // namespace purgolix::io
