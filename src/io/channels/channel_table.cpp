#include "io/channels/channel_table.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "io/channels/channel_failures.hpp"
#include "io/channels/line_reader.hpp"

namespace purgolix::io {
namespace {

using platform::Access;
using platform::HostError;

constexpr int kLowestNumber = 1;
constexpr int kHighestNumber = 255;
constexpr std::size_t kPieceLength = TextChannel::kPieceLength;

Access AccessFor(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::kReading:
      return Access::kRead;
    case ChannelMode::kWriting:
      return Access::kWrite;
    default:
      return Access::kReadWrite;
  }
}

// Takes a line in pieces of 255 characters, so that the pool says no as soon as a long line
// no longer fits, long before the host builds it whole.
class PieceSink : public LineSink {
 public:
  void Add(std::uint8_t byte) override {
    piece_.push_back(static_cast<char>(byte));
    if (piece_.size() == kPieceLength) Flush();
  }
  void AddRun(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kPieceLength - piece_.size());
      piece_.append(reinterpret_cast<const char*>(bytes.data()), n);
      bytes = bytes.subspan(n);
      if (piece_.size() == kPieceLength) Flush();
    }
  }

 protected:
  void Flush() {
    if (piece_.empty()) return;
    TakePiece(piece_);
    piece_.clear();
  }

 private:
  virtual void TakePiece(std::string_view piece) = 0;
  std::string piece_;
};

// The pieces joined into one text. The first piece is the line so far: joined to nothing
// it would cost just its own room.
class PieceGatherer final : public PieceSink {
 public:
  PieceGatherer(MemoryPool& pool, const std::source_location& site) : pool_(pool), site_(site) {}
  Text Finish() {
    Flush();
    return std::move(line_);
  }

 private:
  void TakePiece(std::string_view piece) override {
    line_ = line_.empty() ? Text(pool_, std::string(piece), site_)
                          : Join(pool_, line_.view(), piece, site_);
  }
  MemoryPool& pool_;
  std::source_location site_;
  Text line_;
};

// The same joins' room taken and given back in the same order, with no text built: what
// skipping a line costs the pool.
class PieceMeter final : public PieceSink {
 public:
  PieceMeter(MemoryPool& pool, const std::source_location& site) : pool_(pool), site_(site) {}
  void Finish() { Flush(); }

 private:
  void TakePiece(std::string_view piece) override {
    const std::size_t length = length_ + piece.size();
    charge_ = length_ == 0 ? pool_.ChargeText(length, site_) : ChargeJoin(pool_, length, site_);
    length_ = length;
  }
  MemoryPool& pool_;
  std::source_location site_;
  std::size_t length_ = 0;
  PoolCharge charge_;
};

// A reading channel as the line reader takes it, a refill's failure raised at `site`.
class ChannelBytes final : public ByteSource {
 public:
  ChannelBytes(TextChannel& channel, const std::source_location& site)
      : channel_(channel), site_(site) {}
  std::optional<std::uint8_t> TakeByte() override { return channel_.TakeByte(site_); }
  void PutBack() override { channel_.PutBack(); }
  std::span<const std::uint8_t> Ahead() const override { return channel_.Ahead(); }
  void Skip(std::size_t count) override { channel_.Skip(count); }

 private:
  TextChannel& channel_;
  const std::source_location& site_;
};

}  // namespace

ChannelTable::ChannelTable(MemoryPool& pool, platform::FileSystem& files)
    : pool_(pool), files_(files) {}

ChannelTable::~ChannelTable() = default;

// Normalising is a pure function of the name and the current directory, and a run opens
// each of its few names several times in a row: the last answer is kept for the same two.
const std::variant<FullName, NameRefused>& ChannelTable::NormaliseQuietly(std::string_view name) {
  if (!current_directory_taken_) {
    std::string named;
    if (files_.CurrentDirectory(named)) current_directory_ = std::move(named);
    current_directory_taken_ = true;
  }
  std::optional<std::string_view> current_directory;
  if (current_directory_) current_directory = *current_directory_;
  if (!last_name_ || last_name_->name != name ||
      last_name_->current_directory != current_directory) {
    last_name_.emplace(NormalisedName{std::string(name),
                                      std::optional<std::string>(current_directory),
                                      NormaliseFileName(name, current_directory)});
  }
  return last_name_->result;
}

const FullName& ChannelTable::Normalise(std::string_view name, const Site& site) {
  const auto& result = NormaliseQuietly(name);
  if (const auto* refused = std::get_if<NameRefused>(&result)) {
    RaiseFailure(refused->failure_number, site);
  }
  return std::get<FullName>(result);
}

std::string ChannelTable::Resolve(const FullName& full, ChannelMode mode, const Site& site) {
  platform::ResolvedPath resolved = files_.HostPath(full);
  if (resolved.error != HostError::kNone) {
    RaiseHostFailure(OpenFailure(mode, resolved.error), {full.dos, resolved.error}, site);
  }
  return std::move(resolved.path);
}

std::string ChannelTable::HostPathOf(std::string_view name, Site site) {
  return Resolve(Normalise(name, site), ChannelMode::kBinary, site);
}

std::optional<std::string> ChannelTable::HostPathIfNamed(std::string_view name) {
  const auto& result = NormaliseQuietly(name);
  const auto* full = std::get_if<FullName>(&result);
  if (full == nullptr) return std::nullopt;
  platform::ResolvedPath resolved = files_.HostPath(*full);
  if (resolved.error != HostError::kNone) return std::nullopt;
  return std::move(resolved.path);
}

void ChannelTable::CheckNotOpenForWriting(const std::string& host_path, const Site& site) const {
  platform::FileIdentity identity;
  if (!files_.Identify(host_path, identity)) return;
  for (const auto& [number, channel] : open_) {
    if (channel->identity() == identity) RaiseFailure(failure::kFileAlreadyOpen, site);
  }
}

// A missing file is created for every mode but reading; when `create` is false it is only
// found creatable, and the handle is -1.
platform::OpenedFile ChannelTable::OpenHandle(const std::string& host_path, ChannelMode mode,
                                              const Site& site, bool& read_only_medium,
                                              bool create) {
  const Access access = AccessFor(mode);
  auto opened = files_.Open(host_path, access);
  if (opened.error == HostError::kFileMissing && mode != ChannelMode::kReading) {
    const HostError created = create ? files_.Create(host_path) : files_.CreateRefusal(host_path);
    if (!create && created == HostError::kNone) return {};
    if (created != HostError::kNone) {
      RaiseHostFailure(OpenFailure(mode, created), {host_path, created}, site);
    }
    opened = files_.Open(host_path, access);
  }
  if (opened.error == HostError::kWriteProtected && access == Access::kReadWrite) {
    opened = files_.Open(host_path, Access::kRead);
    read_only_medium = true;
  }
  if (opened.error == HostError::kAccessDenied && mode == ChannelMode::kBinary) {
    opened = files_.Open(host_path, Access::kWrite);
    if (opened.error != HostError::kNone) opened = files_.Open(host_path, Access::kRead);
  }
  if (opened.error != HostError::kNone) {
    RaiseHostFailure(OpenFailure(mode, opened.error), {host_path, opened.error}, site);
  }
  return opened;
}

PoolCharge ChannelTable::ChargeBlock(std::size_t name_length, int fd, const Site& site) {
  try {
    return pool_.ChargeBlock(TextChannel::kBlockSize + TextChannel::kBookkeeping + name_length,
                             site);
  } catch (const Failure&) {
    if (fd >= 0) files_.Close(fd);
    throw;
  }
}

PoolCharge ChannelTable::ChargeChannelBlock(std::string_view name, Site site) {
  return ChargeBlock(Normalise(name, site).counted_length, -1, site);
}

void ChannelTable::OpenChannel(std::string_view name, int number, ChannelMode mode, Site site) {
  Open(name, number, mode, site, true);
}

bool ChannelTable::OpenIfPresent(std::string_view name, int number, ChannelMode mode, Site site) {
  return Open(name, number, mode, site, false);
}

void ChannelTable::RequireHandleBeside(ChannelMode mode, Site site) {
  if (files_.HandlesFree(2)) return;
  RaiseFailure(OpenFailure(mode, platform::HostError::kNoHandles), site);
}

bool ChannelTable::Open(std::string_view name, int number, ChannelMode mode, const Site& site,
                        bool create) {
  const FullName& full = Normalise(name, site);
  if (number < kLowestNumber || number > kHighestNumber) {
    RaiseFailure(failure::kBadFileNameOrNumber, site);
  }
  if (open_.contains(number)) RaiseFailure(failure::kFileAlreadyOpen, site);
  std::string host_path = Resolve(full, mode, site);
  if (IsWriting(mode)) CheckNotOpenForWriting(host_path, site);
  bool read_only_medium = false;
  const platform::OpenedFile file = OpenHandle(host_path, mode, site, read_only_medium, create);
  // A file found missing and not created still takes its block for a moment, so the pool
  // says no where the open would have.
  PoolCharge block = ChargeBlock(full.counted_length, file.fd, site);
  if (file.fd < 0) return false;
  auto channel =
      std::make_unique<TextChannel>(files_, mode, file, std::move(host_path), std::move(block));
  channel->set_read_only_medium(read_only_medium);
  if (mode == ChannelMode::kAppending) channel->PositionForAppending(site);
  open_.emplace(number, std::move(channel));
  return true;
}

TextChannel& ChannelTable::Require(int number, const Site& site) {
  const auto it = open_.find(number);
  if (it == open_.end()) RaiseFailure(failure::kBadFileNameOrNumber, site);
  return *it->second;
}

bool ChannelTable::IsOpen(int number) const { return open_.contains(number); }

std::vector<std::string> ChannelTable::OpenHostPaths() const {
  std::vector<std::string> paths;
  paths.reserve(open_.size());
  for (const auto& [number, channel] : open_) paths.push_back(channel->host_path());
  return paths;
}

bool ChannelTable::ChannelReachesEntry(int number, const std::string& entry) {
  return files_.ReachesEntry(Require(number, Site::current()).host_path(), entry);
}

HostError ChannelTable::CopyChannelInto(int number, platform::ReplacementCopy& copy) {
  return copy.CopyFrom(Require(number, Site::current()).fd());
}

HostError ChannelTable::CreateRefusal(const std::string& host_path) {
  return files_.CreateRefusal(host_path);
}

HostError ChannelTable::RemovalRefusal(const std::string& host_path) {
  return files_.RemovalRefusal(host_path);
}

void ChannelTable::FlushFiles(std::span<const std::string> host_paths) {
  files_.FlushFiles(host_paths);
}

bool ChannelTable::AtEndOfText(int number, Site site) {
  TextChannel& channel = Require(number, site);
  if (IsWriting(channel.mode())) RaiseFailure(failure::kBadFileMode, site);
  if (channel.mode() == ChannelMode::kBinary) return channel.binary_end();
  if (!channel.TakeByte(site)) return true;
  channel.PutBack();
  return false;
}

TextChannel& ChannelTable::RequireLines(int number, const Site& site) {
  TextChannel& channel = Require(number, site);
  if (IsWriting(channel.mode())) RaiseFailure(failure::kInputPastEndOfFile, site);
  if (channel.mode() == ChannelMode::kBinary) RaiseFailure(failure::kBadFileMode, site);
  return channel;
}

Text ChannelTable::ReadLine(int number, Site site) {
  TextChannel& channel = RequireLines(number, site);
  if (const auto line = channel.ShortLineAhead()) {
    Text text(pool_, std::string(channel.LineAhead(*line)), site);
    channel.Skip(line->taken);
    return text;
  }
  const auto first = channel.TakeByte(site);
  if (!first) RaiseFailure(failure::kInputPastEndOfFile, site);
  PieceGatherer gatherer(pool_, site);
  ChannelBytes bytes(channel, site);
  ReadLineFrom(*first, bytes, gatherer);
  return gatherer.Finish();
}

void ChannelTable::SkipLine(int number, Site site) {
  TextChannel& channel = RequireLines(number, site);
  if (const auto line = channel.ShortLineAhead()) {
    pool_.ChargeText(line->length, site);
    channel.Skip(line->taken);
    return;
  }
  const auto first = channel.TakeByte(site);
  if (!first) RaiseFailure(failure::kInputPastEndOfFile, site);
  PieceMeter meter(pool_, site);
  ChannelBytes bytes(channel, site);
  ReadLineFrom(*first, bytes, meter);
  meter.Finish();
}

void ChannelTable::WriteLine(int number, std::string_view text, Site site) {
  TextChannel& channel = Require(number, site);
  if (!IsWriting(channel.mode())) RaiseFailure(failure::kBadFileMode, site);
  try {
    for (char c : text) channel.PutByte(static_cast<std::uint8_t>(c), site);
    channel.PutByte(0x0D, site);
    channel.PutByte(0x0A, site);
  } catch (const Failure&) {
    open_.erase(number);  // a failed write-out closes the channel, its waiting bytes lost
    throw;
  }
}

std::size_t ChannelTable::ReadAt(int number, std::uint64_t offset, std::span<std::uint8_t> into,
                                 Site site) {
  TextChannel& channel = Require(number, site);
  const auto got = files_.ReadAt(channel.fd(), offset, into);
  if (got.error != HostError::kNone) {
    RaiseHostFailure(TransferFailure(got.error), {channel.host_path(), got.error}, site);
  }
  channel.set_binary_end(got.bytes < into.size());
  return got.bytes;
}

void ChannelTable::WriteAt(int number, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           Site site) {
  TextChannel& channel = Require(number, site);
  const auto wrote = files_.WriteAt(channel.fd(), offset, bytes);
  if (wrote.error != HostError::kNone) {
    open_.erase(number);
    RaiseFailure(TransferFailure(wrote.error), site);
  }
  channel.set_binary_end(false);
}

void ChannelTable::CloseOne(int number, const Site& site) {
  const auto it = open_.find(number);
  if (it == open_.end()) return;
  std::unique_ptr<TextChannel> channel = std::move(it->second);
  open_.erase(it);  // the record goes, whatever the outcome
  channel->Finish(site);
  const HostError closed = channel->CloseHandle();
  if (closed != HostError::kNone) RaiseFailure(TransferFailure(closed), site);
}

void ChannelTable::CloseChannels(std::initializer_list<int> numbers, Site site) {
  if (numbers.size() == 0) {
    for (auto& failure : CloseAllCollecting(site)) throw failure;
    return;
  }
  for (int number : numbers) CloseOne(number, site);
}

std::vector<Failure> ChannelTable::CloseAllCollecting(Site site) {
  std::vector<Failure> failures;
  while (!open_.empty()) {
    try {
      CloseOne(open_.begin()->first, site);
    } catch (const Failure& f) {
      failures.push_back(f);
    }
  }
  return failures;
}

}  // namespace purgolix::io
