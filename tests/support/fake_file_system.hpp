// An in-memory stand-in for the host's file services, whose faults a test chooses: a disk
// with little room, a write-protected medium, files locked by another process, reads that
// deliver fewer bytes than asked. Disk faults are unit-tested on it without root or mounts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_system.hpp"

namespace purgolix::testing {

class FakeFileSystem final : public platform::FileSystem {
 public:
  // The files, by host path ("/WORK/LETTER.TXT"); the current directory is /WORK.
  std::map<std::string, std::string> files;
  // Bytes that all files together may hold: a write past it is short and a full disk.
  std::optional<std::size_t> capacity;
  bool write_protected = false;
  std::set<std::string> locked;  // held by another process: an open is a lock violation
  // Names whose directory cannot be listed and that are not spelled so on disk: no host
  // path can be found for them.
  std::set<std::string> unlisted;
  // The most bytes each read delivers, taken in turn (at least one while any remain).
  std::vector<std::size_t> read_sizes;
  // Each file written out to the disk by FlushFiles, in order, with the bytes it then held
  // (nothing for a path that names no file).
  std::vector<std::pair<std::string, std::optional<std::string>>> flushed;

  bool CurrentDirectory(std::string& into) override {
    into = "/WORK";
    return true;
  }
  platform::ResolvedPath HostPath(const platform::FullName& name) override;
  bool Identify(const std::string& host_path, platform::FileIdentity& identity) override;
  // Its files have one name each: no links.
  bool ReachesEntry(const std::string& host_path, const std::string& entry) override {
    return host_path == entry;
  }
  platform::OpenedFile Open(const std::string& host_path, platform::Access access) override;
  platform::HostError Create(const std::string& host_path) override;
  platform::HostError CreateRefusal(const std::string& host_path) override;
  platform::HostError RemovalRefusal(const std::string& /*host_path*/) override {
    return platform::HostError::kNone;
  }
  bool HandlesFree(int /*count*/) override { return true; }
  platform::IoResult ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> into) override;
  platform::IoResult WriteAt(int fd, std::uint64_t offset,
                             std::span<const std::uint8_t> bytes) override;
  platform::HostError Truncate(int fd, std::uint64_t length) override;
  std::uint64_t Size(int fd) override;
  platform::HostError Close(int fd) override;
  void FlushFiles(std::span<const std::string> host_paths) override {
    for (const std::string& path : host_paths) {
      const auto file = files.find(path);
      flushed.emplace_back(
          path, file == files.end() ? std::nullopt : std::optional<std::string>(file->second));
    }
  }

  std::size_t open_handles() const { return handles_.size(); }

 private:
  struct Handle {
    std::string path;
    platform::Access access;
  };
  std::size_t Used() const;
  platform::FileIdentity IdentityOfPath(const std::string& path);

  std::map<int, Handle> handles_;
  std::map<std::string, ino_t> inodes_;  // given on first sight, kept for the path
  int next_fd_ = 3;
  std::size_t reads_ = 0;
};

}  // namespace purgolix::testing
