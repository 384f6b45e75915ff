// Numbered channels on open files: opening by DOS file name, reading text lines, writing
// lines, binary access, closing. Every failure is raised with its number.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "io/failure.hpp"
#include "io/memory_pool.hpp"
#include "io/text.hpp"

namespace purgolix::platform {
class FileSystem;
}

namespace purgolix::io {

enum class ChannelMode { kReading, kWriting, kAppending, kBinary };

class TextChannel;

class ChannelTable {
 public:
  ChannelTable(MemoryPool& pool, platform::FileSystem& files);
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  void OpenChannel(std::string_view name, int number, ChannelMode mode);
  // Closes each listed channel in order; numbers not open are skipped. An empty list closes
  // every open channel.
  void CloseChannels(std::initializer_list<int> numbers);
  // Closes every open channel, going on past a failing one; the failures in the order met.
  std::vector<Failure> CloseAllCollecting();

  bool AtEndOfText(int number);
  Text ReadLine(int number);
  void WriteLine(int number, std::string_view text);

  // Binary access: bytes at an offset from 0. A read that delivers fewer bytes than asked
  // for clears the channel's end flag.
  std::size_t ReadAt(int number, std::uint64_t offset, std::span<std::uint8_t> into);
  void WriteAt(int number, std::uint64_t offset, std::span<const std::uint8_t> bytes);

  bool IsOpen(int number) const;
  // The open channel itself, for the file replacement's copy.
  TextChannel& Channel(int number);
  platform::FileSystem& files() { return files_; }

 private:
  TextChannel& Require(int number, const std::source_location& site);
  void CloseOne(int number);

  MemoryPool& pool_;
  platform::FileSystem& files_;
  std::map<int, std::unique_ptr<TextChannel>> open_;
};

}  // namespace purgolix::io
