// The line reader's state table: which bytes end a line, which belong to it, which are
// dropped. Pure: bytes come from a source, the line's bytes go to a sink.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace purgolix::io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte; empty at the physical end of the file or at the end-of-text mark.
  virtual std::optional<std::uint8_t> TakeByte() = 0;
  // Gives back the byte just taken, so the next TakeByte() delivers it again.
  virtual void PutBack() = 0;
  // Bytes that the source holds ahead, which TakeByte() would deliver in this order until
  // the first end-of-text mark among them; Skip(count) takes the first count of them at once,
  // never a mark. A source that holds none ahead keeps these defaults, and the reader takes
  // byte by byte.
  virtual std::span<const std::uint8_t> Ahead() const { return {}; }
  virtual void Skip(std::size_t count) { static_cast<void>(count); }
};

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Add(std::uint8_t byte) = 0;
  // The same as adding each byte in turn.
  virtual void AddRun(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) Add(byte);
  }
};

inline constexpr std::uint8_t kEndOfTextMark = 0x1A;

// Reads one line. The first byte must already have been taken and is passed in.
void ReadLineFrom(std::uint8_t first, ByteSource& source, LineSink& sink);

// A line that lies whole in bytes held ahead: `length` plain bytes, then a CR and the LF
// after it if there is one, `taken` bytes in all.
struct PlainLine {
  std::size_t length;
  std::size_t taken;
};
// PlainLineAhead for any line; the inline form below looks at the first eight bytes alone.
std::optional<PlainLine> PlainLineAheadAtLength(std::span<const std::uint8_t> ahead);

// The line at the start of `ahead`, when reading it byte by byte would meet only plain bytes
// and then a CR with the byte after it also ahead; empty for any other line, which the
// reader above must read. Word lists are mostly short lines: when the first eight bytes hold
// a control byte and it is the line's CR, the line is told without a call.
inline std::optional<PlainLine> PlainLineAhead(std::span<const std::uint8_t> ahead) {
  if (ahead.size() > 8 && std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    std::uint64_t eight = 0;
    std::memcpy(&eight, ahead.data(), 8);
    // The high bit of the lowest byte below 0x20, and maybe of bytes after it.
    const std::uint64_t controls = (eight - 0x20 * kOnes) & ~eight & (0x80 * kOnes);
    if (controls != 0) {
      const auto n = static_cast<std::size_t>(std::countr_zero(controls)) / 8;
      if (ahead[n] == 0x0D) return PlainLine{n, n + (ahead[n + 1] == 0x0A ? 2 : 1)};
    }
  }
  return PlainLineAheadAtLength(ahead);
}

}  // namespace purgolix::io
