/*
 * Carries bytes between one host file and a 512-byte block. Reading refills the block once it is
 * used up; writing collects bytes and writes the block out when the next byte finds no room, or at
 * Finish. Both directions share the block, its index and the file offset, so one channel must not
 * mix them. Finish must come before closing, because CloseHandle and the destructor drop bytes
 * still waiting.
 */
#include "io/channels/text_channel.hpp"

#include <algorithm>

#include "io/channels/channel_failures.hpp"
#include "io/channels/line_reader.hpp"

namespace purgolix::io {
namespace {

using platform::HostError;

constexpr std::uint64_t kAppendScan = 128;

}  // namespace

TextChannel::TextChannel(platform::FileSystem& files, ChannelMode mode, platform::OpenedFile file,
                         std::string host_path, PoolCharge block)
    : files_(files),
      mode_(mode),
      fd_(file.fd),
      identity_(file.identity),
      host_path_(std::move(host_path)),
      block_charge_(std::move(block)) {}

std::optional<std::uint8_t> TextChannel::TakeByte(const Site& site) {
  if (!more_may_follow_) return std::nullopt;
  if (next_ >= fill_) {
    const auto got = files_.ReadAt(fd_, position_, block_);
    if (got.error != HostError::kNone) {
      RaiseHostFailure(TransferFailure(got.error), {host_path_, got.error}, site);
    }
    position_ += got.bytes;
    fill_ = got.bytes;
    next_ = 0;
    if (fill_ == 0) {
      more_may_follow_ = false;
      return std::nullopt;
    }
  }
  const std::uint8_t byte = block_[next_++];
  if (byte == kEndOfTextMark) {
    // The mark stays unread and the lowered flag makes later calls return empty without touching
    // the file again.
    --next_;
    more_may_follow_ = false;
    return std::nullopt;
  }
  return byte;
}

void TextChannel::PutByte(std::uint8_t byte, const Site& site) {
  if (next_ == kBlockSize) WriteOut(site);
  block_[next_++] = byte;
}

void TextChannel::WriteOut(const Site& site) {
  if (read_only_medium_) RaiseFailure(failure::kPermissionDenied, site);
  // The cut comes before the test for waiting bytes, so a writing channel that got none still
  // empties its file. It happens once, or a later block would erase the earlier ones.
  if (mode_ == ChannelMode::kWriting && empty_pending_) {
    const HostError cut = files_.Truncate(fd_, 0);
    if (cut != HostError::kNone) RaiseFailure(TransferFailure(cut), site);
    empty_pending_ = false;
  }
  if (next_ == 0) return;
  const auto wrote = files_.WriteAt(fd_, position_, std::span(block_.data(), next_));
  if (wrote.error != HostError::kNone) RaiseFailure(TransferFailure(wrote.error), site);
  position_ += wrote.bytes;
  next_ = 0;
}

void TextChannel::PositionForAppending(const Site& site) {
  const std::uint64_t size = files_.Size(fd_);
  const std::uint64_t start = size > kAppendScan ? size - kAppendScan : 0;
  std::array<std::uint8_t, kAppendScan> tail{};
  const auto got = files_.ReadAt(fd_, start, std::span(tail.data(), size - start));
  if (got.error != HostError::kNone) RaiseFailure(TransferFailure(got.error), site);
  const auto used = std::span(tail.data(), got.bytes);
  const auto mark = std::find(used.begin(), used.end(), kEndOfTextMark);
  // With 1000 bytes the tail starts at 872, and a mark at index 100 gives 972, so new text
  // overwrites the mark. With no mark, find stops at the end of the bytes read.
  position_ = start + static_cast<std::uint64_t>(mark - used.begin());
}

void TextChannel::Finish(const Site& site) {
  if (IsWriting(mode_) && (next_ > 0 || (mode_ == ChannelMode::kWriting && empty_pending_))) {
    WriteOut(site);
  }
}

platform::HostError TextChannel::CloseHandle() {
  const HostError error = fd_ >= 0 ? files_.Close(fd_) : HostError::kNone;
  // After this a second close, such as the destructor's, skips the file system and returns kNone.
  fd_ = -1;
  return error;
}

TextChannel::~TextChannel() { CloseHandle(); }

}  // namespace purgolix::io
