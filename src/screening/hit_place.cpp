#include "screening/hit_place.hpp"

#include <algorithm>

#include "io/text.hpp"

namespace purgolix::screening {
namespace {

constexpr int kChannel = 1;

}  // namespace

std::optional<std::size_t> FirstPlace(std::string_view scan_text, std::string_view word) {
  const auto same = [](char a, char b) {
    return io::FoldByte(static_cast<std::uint8_t>(a)) == io::FoldByte(static_cast<std::uint8_t>(b));
  };
  const auto at = std::search(scan_text.begin(), scan_text.end(), word.begin(), word.end(), same);
  if (at == scan_text.end() && !word.empty()) return std::nullopt;
  return static_cast<std::size_t>(at - scan_text.begin());
}

std::optional<FilePlace> PlaceInFile(io::ChannelTable& channels, std::string_view name,
                                     std::size_t offset) {
  try {
    channels.OpenChannel(name, kChannel, io::ChannelMode::kReading);
    std::size_t start = 0;  // the offset in the scan text where the line begins
    for (std::size_t line = 1; !channels.AtEndOfText(kChannel); ++line) {
      const std::size_t length = channels.ReadLine(kChannel).size();
      if (offset <= start + length) {
        channels.CloseChannels({kChannel});
        return FilePlace{line, offset - start + 1};
      }
      start += length + 1;
    }
    channels.CloseChannels({kChannel});
  } catch (const io::Failure&) {
  }
  return std::nullopt;
}

}  // namespace purgolix::screening
