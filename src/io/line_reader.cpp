#include "io/line_reader.hpp"

#include <array>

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

// The bytes that end a run of plain bytes: those the state table treats apart, and the
// end-of-text mark, which the source itself must meet.
constexpr std::array<bool, 256> kEndsRun = [] {
  std::array<bool, 256> ends{};
  for (const std::uint8_t b : {kCr, kLf, kNul, kEndOfTextMark}) ends[b] = true;
  return ends;
}();

// In the plain state every other byte is added and changes nothing: the run of such bytes
// that the source holds ahead goes to the sink at once.
void AddPlainRun(ByteSource& source, LineSink& sink) {
  const std::span<const std::uint8_t> ahead = source.Ahead();
  std::size_t n = 0;
  while (n < ahead.size() && !kEndsRun[ahead[n]]) ++n;
  if (n == 0) return;
  sink.AddRun(ahead.first(n));
  source.Skip(n);
}

}  // namespace

std::optional<PlainLine> PlainLineAhead(std::span<const std::uint8_t> ahead) {
  std::size_t n = 0;
  while (n < ahead.size() && !kEndsRun[ahead[n]]) ++n;
  if (n + 1 >= ahead.size() || ahead[n] != kCr) return std::nullopt;
  return PlainLine{n, n + (ahead[n + 1] == kLf ? 2 : 1)};
}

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
    if (state == State::kPlain) AddPlainRun(source, sink);
  }
}

}  // namespace purgolix::io
