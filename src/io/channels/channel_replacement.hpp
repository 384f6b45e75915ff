// A file replaced by a copy of the file an open channel holds. The copy is prepared in a new
// file beside the one it replaces and put in place only when it is complete, so a failure
// leaves the old file as it was. The host's refusals raise as a channel's own do: creating
// the new file as an open, the rest as a transfer.
#pragma once

#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

#include "io/channels/channel_table.hpp"
#include "platform/files/replacement_copy.hpp"

namespace purgolix::io {

class ChannelReplacement {
 public:
  using Site = std::source_location;

  // Creates the new, empty file beside the file that `target` names. The new file is
  // removed again unless it is put in place.
  ChannelReplacement(ChannelTable& channels, std::string_view target, Site site = Site::current());

  // Copies the whole file of channel `number`. When the channel's name reaches the target's
  // own directory entry (the same name, or a symbolic link to it), the new file stays empty,
  // as it would once the target were deleted; another hard link of the target's file holds
  // its bytes still and is copied.
  void CopyFrom(int number, Site site = Site::current());
  // Writes the new file to disk and puts it in the target's place, under the name the
  // target has on the disk (a target that did not exist gets the upper-case spelling its
  // host path was given). A failure after the rename (writing the directory to disk) leaves
  // the new file in place.
  void PutInPlace(Site site = Site::current());

 private:
  bool IsTarget(int number);

  ChannelTable& channels_;
  std::string target_path_;
  platform::ReplacementCopy copy_;
  PoolCharge block_;  // the new file's channel block
};

// Raises what deleting the file that `name` names would meet on its medium or in its
// directory: a write-protected medium, a directory that refuses changes (rights, append-only
// or immutable), the sticky bit keeping another user's file, an append-only or immutable file.
void CheckRemovable(ChannelTable& channels, std::string_view name,
                    std::source_location site = std::source_location::current());

// Closes every open channel, writing out what it holds, then has the host write to the disk
// what this run could have left unwritten: the files of those channels and the named files,
// never other programs' data. A name the rules refuse is passed over: it fails later, where
// it is opened.
void CloseAndFlush(ChannelTable& channels, std::initializer_list<std::string_view> names,
                   std::source_location site = std::source_location::current());

}  // namespace purgolix::io
