// The line reader's state table: which bytes end a line, which belong to it, which are
// dropped. Pure: bytes come from a source, the line's bytes go to a sink.
#pragma once

#include <cstdint>
#include <optional>

namespace purgolix::io {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte; empty at the physical end of the file or at the end-of-text mark.
  virtual std::optional<std::uint8_t> TakeByte() = 0;
  // Gives back the byte just taken, so the next TakeByte() delivers it again.
  virtual void PutBack() = 0;
};

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Add(std::uint8_t byte) = 0;
};

inline constexpr std::uint8_t kEndOfTextMark = 0x1A;

// Reads one line. The first byte must already have been taken and is passed in.
void ReadLineFrom(std::uint8_t first, ByteSource& source, LineSink& sink);

}  // namespace purgolix::io
