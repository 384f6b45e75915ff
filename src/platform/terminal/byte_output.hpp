// Where bytes go out unchanged: the run's standard output.
#pragma once

#include <string_view>

#include "platform/terminal/fd_io.hpp"

namespace purgolix::platform {

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // What a closed or failing output refuses is lost silently.
  virtual void Write(std::string_view bytes) = 0;
};

class FdOutput final : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override { WriteAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace purgolix::platform
