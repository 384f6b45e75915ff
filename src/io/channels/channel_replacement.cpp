#include "io/channels/channel_replacement.hpp"

#include <vector>

#include "io/channels/channel_failures.hpp"
#include "io/failure.hpp"

namespace purgolix::io {

using platform::HostError;

ChannelReplacement::ChannelReplacement(ChannelTable& channels, std::string_view target, Site site)
    : channels_(channels), target_path_(channels.HostPathOf(target, site)), copy_(target_path_) {
  if (copy_.created() != HostError::kNone) {
    RaiseFailure(OpenFailure(ChannelMode::kBinary, copy_.created()), site);
  }
  block_ = channels.ChargeChannelBlock(target, site);
}

bool ChannelReplacement::IsTarget(int number) {
  return channels_.ChannelReachesEntry(number, target_path_);
}

void ChannelReplacement::CopyFrom(int number, Site site) {
  if (IsTarget(number)) return;
  const HostError error = channels_.CopyChannelInto(number, copy_);
  if (error != HostError::kNone) RaiseFailure(TransferFailure(error), site);
}

void ChannelReplacement::PutInPlace(Site site) {
  const HostError error = copy_.PutInPlace();
  if (error != HostError::kNone) RaiseFailure(TransferFailure(error), site);
}

void CheckRemovable(ChannelTable& channels, std::string_view name, std::source_location site) {
  std::string host_path = channels.HostPathOf(name, site);
  const HostError refusal = channels.RemovalRefusal(host_path);
  if (refusal != HostError::kWriteProtected && refusal != HostError::kAccessDenied) return;
  const int number = refusal == HostError::kWriteProtected ? failure::kPermissionDenied
                                                           : failure::kPathFileAccessError;
  RaiseHostFailure(number, {std::move(host_path), refusal}, site);
}

void CloseAndFlush(ChannelTable& channels, std::initializer_list<std::string_view> names,
                   std::source_location site) {
  std::vector<std::string> paths = channels.OpenHostPaths();
  channels.CloseChannels({}, site);
  for (const std::string_view name : names) {
    if (auto path = channels.HostPathIfNamed(name)) paths.push_back(std::move(*path));
  }
  channels.FlushFiles(paths);
}

}  // namespace purgolix::io
