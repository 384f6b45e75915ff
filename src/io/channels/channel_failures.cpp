#include "io/channels/channel_failures.hpp"

#include <array>
#include <utility>

#include "io/failure.hpp"

namespace purgolix::io {
namespace {

using platform::HostError;

constexpr std::array<std::pair<HostError, int>, 6> kOpenFailures{{
    {HostError::kPathMissing, failure::kPathNotFound},
    {HostError::kNotAFile, failure::kDeviceUnavailable},
    {HostError::kAccessDenied, failure::kPathFileAccessError},
    {HostError::kLockViolation, failure::kPermissionDenied},
    {HostError::kWriteProtected, failure::kPermissionDenied},
    {HostError::kNoRoom, failure::kTooManyFiles},
}};

constexpr std::array<std::pair<HostError, int>, 6> kTransferFailures{{
    {HostError::kDiskFull, failure::kDiskFull},
    {HostError::kPathMissing, failure::kPathNotFound},  // the directory went meanwhile
    {HostError::kReadRefused, failure::kPathFileAccessError},
    {HostError::kLockViolation, failure::kPermissionDenied},
    {HostError::kWriteProtected, failure::kPermissionDenied},
    {HostError::kIoError, failure::kDeviceIoError},
}};

template <std::size_t N>
int Lookup(const std::array<std::pair<HostError, int>, N>& table, HostError error, int otherwise) {
  for (const auto& [host, number] : table) {
    if (host == error) return number;
  }
  return otherwise;
}

// A refusal without a class of its own (out of handles among them) depends on the mode.
int OtherRefusal(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::kReading:
      return failure::kFileNotFound;
    case ChannelMode::kWriting:
      return failure::kTooManyFiles;
    default:
      return failure::kPathFileAccessError;
  }
}

}  // namespace

int OpenFailure(ChannelMode mode, HostError error) {
  return Lookup(kOpenFailures, error, OtherRefusal(mode));
}

int TransferFailure(HostError error) {
  return Lookup(kTransferFailures, error, failure::kPathFileAccessError);
}

}  // namespace purgolix::io
