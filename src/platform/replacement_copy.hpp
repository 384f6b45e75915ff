// A new file prepared beside the one it will replace and renamed over it only when it is
// complete, so a failure never leaves the old file lost or half written.
#pragma once

#include <string>

#include "platform/file_system.hpp"

namespace purgolix::platform {

class ReplacementCopy {
 public:
  // Creates the new, empty file exclusively in the directory of `target`.
  explicit ReplacementCopy(std::string target);
  ~ReplacementCopy();  // removes the new file unless it was put in place
  ReplacementCopy(const ReplacementCopy&) = delete;
  ReplacementCopy& operator=(const ReplacementCopy&) = delete;

  HostError created() const { return created_; }
  // Copies every byte that the open file `source` holds, from offset 0 to its end.
  HostError CopyFrom(int source);
  // Writes the new file to disk and puts it in the target's place, under the target's name
  // in upper case.
  HostError PutInPlace();

 private:
  HostError TakeTheName();
  HostError RemoveOldEntry(const std::string& spelled);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  HostError created_ = HostError::kNone;
  bool in_place_ = false;
};

}  // namespace purgolix::platform
