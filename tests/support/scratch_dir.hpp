// Scratch directories and the tests' one way to write and read a whole file's bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace purgolix::testing {

// Writes `bytes` as the whole file, creating or cutting it.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// A fresh, empty directory that is removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, std::string_view bytes) const {
    WriteFile(path_ / name, bytes);
  }
  std::string Read(const std::string& name) const { return ReadFile(path_ / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace purgolix::testing
