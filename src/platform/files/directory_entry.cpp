#include "platform/files/directory_entry.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <optional>

#include "platform/files/file_system.hpp"
#include "platform/files/host_path.hpp"

namespace purgolix::platform {
namespace {

// The most links followed from one name, as the host follows them.
constexpr int kMostLinks = 40;

// One entry: the identity of its directory and its name there.
struct Entry {
  FileIdentity directory;
  std::string name;
};

// The entry that `path` ends in, its directory found through any links; nothing when the
// directory is not there.
std::optional<Entry> EntryOf(const std::string& path) {
  struct stat st {};
  if (stat(ParentDirectory(path).c_str(), &st) != 0) return std::nullopt;
  return Entry{{st.st_dev, st.st_ino}, path.substr(path.find_last_of('/') + 1)};
}

// Where the symbolic link `path` points, as a path; empty when `path` is no link.
std::string LinkTarget(const std::string& path) {
  std::array<char, PATH_MAX> target;  // filled by readlink
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return {};
  const std::string to(target.data(), static_cast<std::size_t>(length));
  return to.front() == '/' ? to : ParentDirectory(path) + "/" + to;
}

// The file that `path` names itself, a symbolic link not followed.
std::optional<FileIdentity> OwnIdentity(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

// Whether the directory `dir` lists both names among its entries. One it cannot list is
// taken to list them.
bool ListsBoth(const std::string& dir, const std::string& one, const std::string& other) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return true;
  bool one_listed = false;
  bool other_listed = false;
  while (const dirent* item = readdir(listing)) {
    one_listed = one_listed || one == item->d_name;
    other_listed = other_listed || other == item->d_name;
  }
  closedir(listing);
  return one_listed && other_listed;
}

// Whether the two paths end in one entry. Two names in one directory do when the directory
// finds both as one file but lists only one of them: a file system that finds names
// case-blind (or by a short alias) reaches its entry by any spelling. Two listed names of one
// file are two hard links.
bool OneEntry(const std::string& path, const std::string& other_path) {
  const auto entry = EntryOf(path);
  const auto other = EntryOf(other_path);
  if (!entry || !other || entry->directory != other->directory) return false;
  if (entry->name == other->name) return true;
  const auto file = OwnIdentity(path);
  const auto other_file = OwnIdentity(other_path);
  return file && other_file && *file == *other_file &&
         !ListsBoth(ParentDirectory(other_path), entry->name, other->name);
}

}  // namespace

// The name itself, then each link it leads through, down to the file it reaches.
bool ReachesEntry(const std::string& path, const std::string& entry) {
  std::string step = path;
  for (int links = 0; links <= kMostLinks && !step.empty(); ++links) {
    if (OneEntry(step, entry)) return true;
    step = LinkTarget(step);
  }
  return false;
}

}  // namespace purgolix::platform
