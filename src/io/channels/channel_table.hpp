// The numbered channels of the run: opening by DOS file name, reading text lines, writing
// lines, binary access, closing. Every failure is raised with its number at the call site.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/channels/channel_mode.hpp"
#include "io/channels/text_channel.hpp"
#include "io/failure.hpp"
#include "io/file_name.hpp"
#include "io/memory_pool.hpp"
#include "io/text.hpp"
#include "platform/files/file_system.hpp"
#include "platform/files/replacement_copy.hpp"

namespace purgolix::io {

class ChannelTable {
 public:
  ChannelTable(MemoryPool& pool, platform::FileSystem& files);
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  using Site = std::source_location;

  void OpenChannel(std::string_view name, int number, ChannelMode mode,
                   Site site = Site::current());
  // As OpenChannel, except that a missing file is not created: false then, once it is known
  // that the open could have created it (what it would have met is raised as it would be).
  bool OpenIfPresent(std::string_view name, int number, ChannelMode mode,
                     Site site = Site::current());
  // After OpenIfPresent found a file missing: the open in `mode` that would follow beside
  // that channel needs a handle of its own while the channel holds one. With none to be had
  // it fails as that open would. The file is still not created: a question about a file
  // never leaves one behind, also when it is broken off.
  void RequireHandleBeside(ChannelMode mode, Site site = Site::current());
  // Closes each listed channel in order; numbers not open are skipped. An empty list closes
  // every open channel.
  void CloseChannels(std::initializer_list<int> numbers, Site site = Site::current());
  // Closes every open channel, going on past a failing one; the failures in the order met.
  std::vector<Failure> CloseAllCollecting(Site site = Site::current());

  bool AtEndOfText(int number, Site site = Site::current());
  Text ReadLine(int number, Site site = Site::current());
  // Reads a line and drops it: the same failures as ReadLine, at the same point, without
  // building the text.
  void SkipLine(int number, Site site = Site::current());
  // Hands `take` each next line that the channel's block holds whole and short, as ReadLine
  // would read it but without building its text, for as long as `take` accepts it (returns
  // true). The line it refuses, and any line the block does not hold so, stay for ReadLine.
  // The channel is checked once, as ReadLine checks it. `take` must not use the channel.
  template <typename Take>
  void TakeShortLines(int number, Take&& take, Site site = Site::current()) {
    TextChannel& channel = RequireLines(number, site);
    while (const auto line = channel.ShortLineAhead()) {
      if (!take(channel.LineAhead(*line))) return;
      channel.Skip(line->taken);
    }
  }
  void WriteLine(int number, std::string_view text, Site site = Site::current());

  // Binary access: bytes at an offset from 0. A read that delivers fewer bytes than asked
  // for clears the channel's end flag; a full read or write sets it.
  std::size_t ReadAt(int number, std::uint64_t offset, std::span<std::uint8_t> into,
                     Site site = Site::current());
  void WriteAt(int number, std::uint64_t offset, std::span<const std::uint8_t> bytes,
               Site site = Site::current());

  // The host path that a DOS name stands for, after the name rules (which raise as an open
  // would); a name whose host path cannot be found raises as a binary open would.
  std::string HostPathOf(std::string_view name, Site site = Site::current());
  // The same without raising: nothing for a name that the rules refuse or whose host path
  // cannot be found.
  std::optional<std::string> HostPathIfNamed(std::string_view name);

  // The room that a channel's block on `name` takes, charged as an open charges it: for a
  // channel whose file the table does not hold itself.
  PoolCharge ChargeChannelBlock(std::string_view name, Site site = Site::current());

  bool IsOpen(int number) const;
  // The host paths the open channels were opened by, in the order of their numbers.
  std::vector<std::string> OpenHostPaths() const;

  // For a file's replacement and its check. Whether the name that open channel `number` was
  // opened by reaches the directory entry `entry`: the same name, or a symbolic link to it.
  bool ChannelReachesEntry(int number, const std::string& entry);
  // Copies every byte of the file of open channel `number` into `copy`, whatever the
  // channel's position.
  platform::HostError CopyChannelInto(int number, platform::ReplacementCopy& copy);
  // What creating the missing file `host_path`, or removing the entry `host_path` from its
  // directory, would meet, without doing it.
  platform::HostError CreateRefusal(const std::string& host_path);
  platform::HostError RemovalRefusal(const std::string& host_path);
  // Has the host write out to the disk what it holds of these files; nothing of others.
  void FlushFiles(std::span<const std::string> host_paths);

 private:
  TextChannel& Require(int number, const Site& site);
  TextChannel& RequireLines(int number, const Site& site);
  const std::variant<FullName, NameRefused>& NormaliseQuietly(std::string_view name);
  // The full name of `name`, valid until the next name is normalised.
  const FullName& Normalise(std::string_view name, const Site& site);
  // The host path of `full`; when none can be found, what an open in `mode` raises for it.
  std::string Resolve(const FullName& full, ChannelMode mode, const Site& site);
  void CheckNotOpenForWriting(const std::string& host_path, const Site& site) const;
  bool Open(std::string_view name, int number, ChannelMode mode, const Site& site, bool create);
  platform::OpenedFile OpenHandle(const std::string& host_path, ChannelMode mode, const Site& site,
                                  bool& read_only_medium, bool create);
  // The channel's block in the pool; a refusal closes `fd` first.
  PoolCharge ChargeBlock(std::size_t name_length, int fd, const Site& site);
  void CloseOne(int number, const Site& site);

  MemoryPool& pool_;
  platform::FileSystem& files_;
  std::map<int, std::unique_ptr<TextChannel>> open_;
  struct NormalisedName {
    std::string name;
    std::optional<std::string> current_directory;
    std::variant<FullName, NameRefused> result;
  };
  std::optional<NormalisedName> last_name_;
  // The host's current directory, taken at the first name: the run never changes it, so it
  // is asked once. Unnamed when the host could not name it then.
  std::optional<std::string> current_directory_;
  bool current_directory_taken_ = false;
};

}  // namespace purgolix::io
