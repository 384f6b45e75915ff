#include "io/line_reader.hpp"

namespace purgolix::io {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kNul = 0x00;

enum class State { kPlain, kAfterLf };

// After a CR that ends the line: an LF right after it belongs to neither line.
void ConsumeLfAfterCr(ByteSource& source) {
  const auto next = source.TakeByte();
  if (next && *next != kLf) source.PutBack();
}

}  // namespace

void ReadLineFrom(std::uint8_t first, ByteSource& source, LineSink& sink) {
  State state = State::kPlain;
  std::optional<std::uint8_t> byte = first;
  for (; byte; byte = source.TakeByte()) {
    const std::uint8_t b = *byte;
    if (state == State::kPlain && b == kCr) return ConsumeLfAfterCr(source);
    if (b == kNul) {
      state = State::kPlain;
      continue;
    }
    sink.Add(b);
    state = (b == kLf) ? State::kAfterLf : State::kPlain;
  }
}

}  // namespace purgolix::io
