#include "io/channels/line_reader.hpp"

#include <array>
#include <bit>
#include <cstring>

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

// Every byte that ends a run lies below 0x20: eight bytes at a time are passed over while
// none of them does, and only a control byte is looked up.
std::size_t PlainRunLength(std::span<const std::uint8_t> ahead) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t n = 0;
  for (;;) {
    for (; n + 8 <= ahead.size(); n += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, ahead.data() + n, 8);
      // The high bit of the lowest byte below 0x20, and maybe of bytes after it.
      const std::uint64_t controls = (eight - 0x20 * kOnes) & ~eight & kHigh;
      if (controls != 0) {
        n += static_cast<std::size_t>(std::endian::native == std::endian::little
                                          ? std::countr_zero(controls)
                                          : std::countl_zero(controls)) /
             8;
        break;
      }
    }
    if (n + 8 > ahead.size()) {
      while (n < ahead.size() && !kEndsRun[ahead[n]]) ++n;
      return n;
    }
    if (kEndsRun[ahead[n]]) return n;
    ++n;
  }
}

// In the plain state every other byte is added and changes nothing: the run of such bytes
// that the source holds ahead goes to the sink at once.
void AddPlainRun(ByteSource& source, LineSink& sink) {
  const std::span<const std::uint8_t> ahead = source.Ahead();
  const std::size_t n = PlainRunLength(ahead);
  if (n == 0) return;
  sink.AddRun(ahead.first(n));
  source.Skip(n);
}

}  // namespace

std::optional<PlainLine> PlainLineAheadAtLength(std::span<const std::uint8_t> ahead) {
  const std::size_t n = PlainRunLength(ahead);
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
