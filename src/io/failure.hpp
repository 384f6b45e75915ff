// Failures: every unexpected fault is raised where it is met and caught once, at the top of
// the run, which writes the report. Nothing returns an error code upward.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/files/file_system.hpp"

namespace purgolix::io {

// The failure numbers the system raises; the messages are in FailureMessage.
namespace failure {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace failure

// Where a failure was raised: two 16-bit halves shown as "SSSS:OOOO".
struct FailureLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The host's refusal behind a failure: the host path it concerned and its class.
struct HostCause {
  std::string path;
  platform::HostError error = platform::HostError::kNone;
};

class Failure : public std::exception {
 public:
  Failure(int number, FailureLocation where, std::optional<HostCause> cause = std::nullopt)
      : number_(number), where_(where), cause_(std::move(cause)) {}
  int number() const { return number_; }
  FailureLocation where() const { return where_; }
  // Present when a refusal of the host's file services raised it.
  const std::optional<HostCause>& cause() const { return cause_; }
  const char* what() const noexcept override;

 private:
  int number_;
  FailureLocation where_;
  std::optional<HostCause> cause_;
};

// The user broke off an answer with Ctrl-C or Ctrl-Break.
class BreakRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "*Break*"; }
};

// The message of a failure number; "Unprintable error" for a number without one.
std::string_view FailureMessage(int number);

// The number of a source file: a property of its name alone, whatever path the compiler saw.
std::uint16_t SourceFileNumber(std::string_view path);

// The location of a call site: the source file's number and the line.
FailureLocation LocationOf(const std::source_location& site);

[[noreturn]] void RaiseFailure(int number,
                               std::source_location site = std::source_location::current());
// The same for a failure that a refusal of the host raises.
[[noreturn]] void RaiseHostFailure(int number, HostCause cause,
                                   std::source_location site = std::source_location::current());

// The report's bytes: a line end, "<message> in module PURGOLIX at address SSSS:OOOO", a line end.
std::string FormatFailureReport(int number, FailureLocation where);

inline constexpr std::string_view kModuleName = "PURGOLIX";

}  // namespace purgolix::io
