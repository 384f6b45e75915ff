// A new file prepared beside the one it will replace and renamed over it only when it is
// complete, so a failure never leaves the old file lost or half written.
#pragma once

#include <string>

#include "platform/files/file_system.hpp"

namespace purgolix::platform {

class ReplacementCopy {
 public:
  // Creates the new, empty file exclusively in the directory of `target`, readable and
  // writable by this user alone. The directory is held from here on: whatever becomes of
  // the names of the folders above it, every later step acts in that directory.
  explicit ReplacementCopy(std::string target);
  ~ReplacementCopy();  // removes the new file unless it was put in place
  ReplacementCopy(const ReplacementCopy&) = delete;
  ReplacementCopy& operator=(const ReplacementCopy&) = delete;

  HostError created() const { return created_; }
  // Copies every byte that the open file `source` holds, from offset 0 to its end.
  HostError CopyFrom(int source);
  // Gives the new file what the host knows of the target (permission bits, access list,
  // owner and group), writes it to disk and renames it over the target's entry, whatever
  // its spelling, then writes the directory to disk. An error before the rename leaves the
  // target as it was; an error of the last step leaves the new file in place.
  HostError PutInPlace();

 private:
  std::string target_;  // the host path the target had when the directory was taken
  std::string name_;    // the target's entry in the directory
  std::string temporary_;
  int dir_fd_ = -1;
  int fd_ = -1;
  HostError created_ = HostError::kNone;
  bool in_place_ = false;
};

}  // namespace purgolix::platform
