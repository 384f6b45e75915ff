#include "screening/file_replacement.hpp"

#include "io/channel_failures.hpp"
#include "io/failure.hpp"
#include "platform/replacement_copy.hpp"
#include "screening/presence_probe.hpp"

namespace purgolix::screening {
namespace {

constexpr int kReplacementChannel = 1;

// The copy is made by the host directly, not through a channel, so its refusals are
// sorted like a channel's: creating the new file like an open, the rest like a transfer.
void CheckCreated(platform::HostError error,
                  std::source_location site = std::source_location::current()) {
  if (error != platform::HostError::kNone) {
    io::RaiseFailure(io::OpenFailure(io::ChannelMode::kBinary, error), site);
  }
}

void Check(platform::HostError error, std::source_location site = std::source_location::current()) {
  if (error != platform::HostError::kNone) io::RaiseFailure(io::TransferFailure(error), site);
}

// Whether both names stand for one host file: then the result is empty.
bool SameFile(io::ChannelTable& channels, const std::string& process_path) {
  platform::FileIdentity process;
  return channels.files().Identify(process_path, process) &&
         channels.Channel(kReplacementChannel).identity() == process;
}

// The disk buffers of the file systems that hold the two files are written out; a name the
// rules refuse fails later, where it is opened.
void FlushFileSystems(const RunState& state, io::ChannelTable& channels) {
  std::vector<std::string> paths;
  for (const io::Text* name : {&state.process_file, &state.replacement_file}) {
    if (auto path = channels.HostPathIfNamed(name->view())) paths.push_back(std::move(*path));
  }
  channels.files().FlushFileSystemsOf(paths);
}

}  // namespace

void ReplaceFile(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.CloseChannels({});
  FlushFileSystems(state, channels);
  PresenceProbe(runtime, state.process_file.view());
  runtime.console.PrintText("Replacing File, Please Wait...", false);
  // A missing replacement file is created, empty, by this open.
  channels.OpenChannel(state.replacement_file.view(), kReplacementChannel,
                       io::ChannelMode::kBinary);
  const std::string process_path = channels.HostPathOf(state.process_file.view());
  platform::ReplacementCopy copy(process_path);
  CheckCreated(copy.created());
  if (!SameFile(channels, process_path)) {
    Check(copy.CopyFrom(channels.Channel(kReplacementChannel).fd()));
  }
  channels.CloseChannels({kReplacementChannel});
  Check(copy.PutInPlace());
  runtime.console.PrintText("Done!", true);
}

}  // namespace purgolix::screening
