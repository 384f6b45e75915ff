// The floor under a replacement: the least a program can do to put a copy of one file in
// another's place so that a power cut leaves either the old content or the whole new one
// under the name. The copy is made by the kernel beside the target, written to the disk,
// renamed over the target, and the directory written out so the rename holds.
//
//   atomic_copy FROM TO
//
// Exits 0 when the copy stands, 1 when a step fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool Copied(int from, int to) {
  for (;;) {
    const ssize_t n = copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
    if (n < 0) return false;
    if (n == 0) return true;
  }
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: atomic_copy FROM TO\n");
    return 2;
  }
  const std::string target = argv[2];
  const std::string copy = target + ".new";
  const int from = open(argv[1], O_RDONLY | O_CLOEXEC);
  const int to = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (from < 0 || to < 0 || !Copied(from, to) || fsync(to) != 0 || close(to) != 0) return 1;
  close(from);
  if (rename(copy.c_str(), target.c_str()) != 0) return 1;
  const int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
