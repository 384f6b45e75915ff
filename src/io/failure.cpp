/*
 * Turns failure numbers into message texts and source positions into segment:offset addresses. The
 * raising functions throw a Failure that carries the number and the place, the segment being a
 * hash of the file name and the offset the line; the report puts the same two values into text.
 */
#include "io/failure.hpp"

#include <array>
#include <cstdio>
#include <utility>

namespace purgolix::io {
namespace {

// Each text is a whole literal, so its data() ends in a zero byte; what() relies on that.
constexpr std::array<std::pair<int, std::string_view>, 22> kMessages{{
    {failure::kIllegalFunctionCall, "Illegal function call"},
    {failure::kOutOfMemory, "Out of memory"},
    {failure::kSubscriptOutOfRange, "Subscript out of range"},
    {failure::kOutOfStringSpace, "Out of string space"},
    {failure::kDeviceTimeout, "Device timeout"},
    {failure::kDeviceFault, "Device fault"},
    {failure::kOutOfPaper, "Out of paper"},
    {failure::kBadFileNameOrNumber, "Bad file name or number"},
    {failure::kFileNotFound, "File not found"},
    {failure::kBadFileMode, "Bad file mode"},
    {failure::kFileAlreadyOpen, "File already open"},
    {failure::kDeviceIoError, "Device I/O error"},
    {failure::kDiskFull, "Disk full"},
    {failure::kInputPastEndOfFile, "Input past end of file"},
    {failure::kBadFileName, "Bad file name"},
    {failure::kTooManyFiles, "Too many files"},
    {failure::kDeviceUnavailable, "Device unavailable"},
    {failure::kPermissionDenied, "Permission denied"},
    {failure::kDiskNotReady, "Disk not ready"},
    {failure::kDiskMediaError, "Disk-media error"},
    {failure::kPathFileAccessError, "Path/File access error"},
    {failure::kPathNotFound, "Path not found"},
}};

}  // namespace

// FNV-1a over the file's own name, folded to 16 bits. The directories above it are left
// out: the build folder, the clone's path and any -ffile-prefix-map change them, and the
// same fault must show the same address in every build of one commit. The build refuses
// two source files of the same name.
std::uint16_t SourceFileNumber(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
    // number would depend on the platform.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Both halves count: 0x811C9DC5, the start value, folds to 0x811C ^ 0x9DC5 = 0x1CD9.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

const char* Failure::what() const noexcept { return FailureMessage(number_).data(); }

std::string_view FailureMessage(int number) {
  for (const auto& [n, text] : kMessages) {
    if (n == number) return text;
  }
  // A number outside the table still gets a text, so what() and the report need no check of their
  // own.
  return "Unprintable error";
}

FailureLocation LocationOf(const std::source_location& site) {
  return {SourceFileNumber(site.file_name()), static_cast<std::uint16_t>(site.line())};
}

void RaiseFailure(int number, std::source_location site) {
  throw Failure(number, LocationOf(site));
}

void RaiseHostFailure(int number, HostCause cause, std::source_location site) {
  throw Failure(number, LocationOf(site), std::move(cause));
}

std::string FormatFailureReport(int number, FailureLocation where) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", unsigned{where.segment},
                unsigned{where.offset});
  std::string report = "\r\n";
  report += FailureMessage(number);
  report += " in module ";
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

}  // namespace purgolix::io
