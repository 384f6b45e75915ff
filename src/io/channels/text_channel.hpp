// One open channel on a file: its mode, its 512-byte block and its position in the file.
// Every failure is raised with its number at the call site it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "io/channels/channel_mode.hpp"
#include "io/channels/line_reader.hpp"
#include "io/failure.hpp"
#include "io/memory_pool.hpp"
#include "platform/files/file_system.hpp"

namespace purgolix::io {

class TextChannel final {
 public:
  static constexpr std::size_t kBlockSize = 512;
  static constexpr std::size_t kBookkeeping = 19;
  // A line is read in pieces of this many bytes, each joined to the line so far.
  static constexpr std::size_t kPieceLength = 255;

  // `host_path`: the name the file was opened by, on the host.
  TextChannel(platform::FileSystem& files, ChannelMode mode, platform::OpenedFile file,
              std::string host_path, PoolCharge block);

  ChannelMode mode() const { return mode_; }
  int fd() const { return fd_; }
  platform::FileIdentity identity() const { return identity_; }
  const std::string& host_path() const { return host_path_; }

  using Site = std::source_location;

  // Reading: the next byte of the text, the block refilled from the file as needed; empty
  // at the file's end or its end-of-text mark.
  std::optional<std::uint8_t> TakeByte(const Site& site);
  void PutBack() { --next_; }
  // The unread bytes of the block.
  std::span<const std::uint8_t> Ahead() const {
    if (!more_may_follow_) return {};
    return std::span(block_).subspan(next_, fill_ - next_);
  }
  void Skip(std::size_t count) { next_ += count; }
  // The next line, when the block holds it whole with its line end and one piece holds it:
  // reading it gives its `length` bytes from the start of Ahead() and takes `taken` bytes,
  // reads nothing from the file and charges the pool for one text of that length.
  std::optional<PlainLine> ShortLineAhead() const {
    const auto line = PlainLineAhead(Ahead());
    if (!line || line->length > kPieceLength) return std::nullopt;
    return line;
  }
  // The bytes of a line that ShortLineAhead gave, still in the block.
  std::string_view LineAhead(const PlainLine& line) const {
    return {reinterpret_cast<const char*>(Ahead().data()), line.length};
  }

  // Writing and appending: one byte into the block, written out when it is full.
  void PutByte(std::uint8_t byte, const Site& site);
  // Writes out what waits in the block (cutting a writing channel's file first).
  void WriteOut(const Site& site);
  // Where appended text starts: the first end-of-text mark in the last 128 bytes, or the end.
  void PositionForAppending(const Site& site);

  // Binary access.
  bool binary_end() const { return binary_end_; }
  void set_binary_end(bool at_end) { binary_end_ = at_end; }

  // Writing: writes out what waits, or cuts a file that had nothing written.
  void Finish(const Site& site);
  // Releases the host handle; further use is a fault.
  platform::HostError CloseHandle();
  ~TextChannel();
  TextChannel(const TextChannel&) = delete;
  TextChannel& operator=(const TextChannel&) = delete;

  // Opened for reading only because the medium is write-protected: a write-out raises 70.
  void set_read_only_medium(bool value) { read_only_medium_ = value; }

 private:
  platform::FileSystem& files_;
  ChannelMode mode_;
  int fd_;
  platform::FileIdentity identity_;
  std::string host_path_;
  PoolCharge block_charge_;
  std::array<std::uint8_t, kBlockSize> block_{};
  std::size_t fill_ = 0;
  std::size_t next_ = 0;        // reading: next unread byte; writing: bytes waiting
  std::uint64_t position_ = 0;  // the file offset of the next block
  bool more_may_follow_ = true;
  bool empty_pending_ = true;
  bool binary_end_ = false;
  bool read_only_medium_ = false;
};

}  // namespace purgolix::io
