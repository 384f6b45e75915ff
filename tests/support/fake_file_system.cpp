/*
 * Keeps file contents in a map by host path and hands out numbered handles that hold only a path
 * and an access mode. Reads and writes look the path up again each time, so handles on one file
 * see each other's changes at once. The test's public fields are consulted during the calls, so a
 * fault can be switched on midway.
 */
#include "support/fake_file_system.hpp"

#include <algorithm>

namespace purgolix::testing {

using platform::Access;
using platform::HostError;

platform::ResolvedPath FakeFileSystem::HostPath(const platform::FullName& name) {
  std::string path;
  // Parts WORK and LETTER.TXT give "/WORK/LETTER.TXT"; no parts at all give the root.
  for (const auto& part : name.parts) path += "/" + part.text;
  if (unlisted.contains(path)) return {{}, HostError::kAccessDenied};
  return {path.empty() ? "/" : path, HostError::kNone};
}

bool FakeFileSystem::Identify(const std::string& host_path, platform::FileIdentity& identity) {
  if (!files.contains(host_path)) return false;
  identity = IdentityOfPath(host_path);
  return true;
}

platform::OpenedFile FakeFileSystem::Open(const std::string& host_path, Access access) {
  // The order decides which error wins: a missing file is reported before write protection, and
  // that before a lock.
  if (!files.contains(host_path)) return {-1, HostError::kFileMissing, {}};
  if (write_protected && access != Access::kRead) return {-1, HostError::kWriteProtected, {}};
  if (locked.contains(host_path)) return {-1, HostError::kLockViolation, {}};
  handles_[next_fd_] = {host_path, access};
  return {next_fd_++, HostError::kNone, IdentityOfPath(host_path)};
}

HostError FakeFileSystem::Create(const std::string& host_path) {
  const HostError refusal = CreateRefusal(host_path);
  // The subscript adds an empty file, but leaves the bytes of one that exists.
  if (refusal == HostError::kNone) files[host_path];
  return refusal;
}

HostError FakeFileSystem::CreateRefusal(const std::string& /*host_path*/) {
  return write_protected ? HostError::kWriteProtected : HostError::kNone;
}

platform::IoResult FakeFileSystem::ReadAt(int fd, std::uint64_t offset,
                                          std::span<std::uint8_t> into) {
  const Handle& handle = handles_.at(fd);
  if (handle.access == Access::kWrite) return {0, HostError::kReadRefused};
  const std::string& bytes = files.at(handle.path);
  // At or past the end is a read of 0 bytes without an error, and it uses up no turn of
  // `read_sizes`.
  if (offset >= bytes.size()) return {0, HostError::kNone};
  std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - offset);
  // The turn is shared by all handles: with sizes {3, 1}, long reads deliver 3, 1, 3 bytes.
  if (!read_sizes.empty()) n = std::min(n, read_sizes[reads_++ % read_sizes.size()]);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
  return {n, HostError::kNone};
}

platform::IoResult FakeFileSystem::WriteAt(int fd, std::uint64_t offset,
                                           std::span<const std::uint8_t> bytes) {
  std::string& file = files.at(handles_.at(fd).path);
  const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
  std::size_t n = bytes.size();
  // Only what grows the file takes room; the room left is all the write may grow it by.
  if (capacity && end > file.size()) {
    // The inner min keeps the unsigned subtraction from wrapping when the test's files already
    // exceed the capacity.
    const std::size_t room = *capacity - std::min(*capacity, Used());
    // With capacity 10, 8 bytes used and this file 4 long, 6 bytes written at offset 2 have room
    // 2: 4 + 2 - 2 = 4 are taken, the file grows to 6 and the result is a full disk.
    n = std::min(n, file.size() + room - std::min<std::size_t>(file.size(), offset));
  }
  if (file.size() < offset + n) file.resize(static_cast<std::size_t>(offset) + n);
  std::copy_n(bytes.begin(), n, file.begin() + static_cast<std::ptrdiff_t>(offset));
  return {n, n < bytes.size() ? HostError::kDiskFull : HostError::kNone};
}

HostError FakeFileSystem::Truncate(int fd, std::uint64_t length) {
  // A length beyond the end grows the file with zero bytes.
  files.at(handles_.at(fd).path).resize(static_cast<std::size_t>(length));
  return HostError::kNone;
}

std::uint64_t FakeFileSystem::Size(int fd) { return files.at(handles_.at(fd).path).size(); }

HostError FakeFileSystem::Close(int fd) {
  handles_.erase(fd);
  return HostError::kNone;
}

std::size_t FakeFileSystem::Used() const {
  std::size_t used = 0;
  for (const auto& [path, bytes] : files) used += bytes.size();
  return used;
}

platform::FileIdentity FakeFileSystem::IdentityOfPath(const std::string& path) {
  // The size is taken before the insertion, so the first path gets 1 and the next 2. Entries are
  // not erased, which keeps numbers distinct; a known path keeps its own.
  const auto [at, fresh] = inodes_.try_emplace(path, static_cast<ino_t>(inodes_.size() + 1));
  return {1, at->second};
}

}  // namespace purgolix::testing
