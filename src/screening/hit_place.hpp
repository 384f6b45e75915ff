// Where the word that a search found lies: in the scan text, and in the file to process.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "io/channels/channel_table.hpp"

namespace purgolix::screening {

// The offset of the first place in `scan_text` where `word` occurs, letters a to z folded;
// nothing when it does not occur. The empty word occurs at 0.
std::optional<std::size_t> FirstPlace(std::string_view scan_text, std::string_view word);

// A place in a text file: its line (as the run reads lines: a CR ends one) and the column in
// that line, both from 1. A place on the space that joins a line to the next is the column
// just past the line's end.
struct FilePlace {
  std::size_t line = 0;
  std::size_t column = 0;
  friend bool operator==(const FilePlace&, const FilePlace&) = default;
};

// The place of byte `offset` of the scan text that the file `name` gives, found by reading
// the file's lines again on channel 1 of `channels`; nothing when the file cannot be read
// again (a failure is not raised).
std::optional<FilePlace> PlaceInFile(io::ChannelTable& channels, std::string_view name,
                                     std::size_t offset);

}  // namespace purgolix::screening
