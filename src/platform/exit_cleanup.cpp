#include "platform/exit_cleanup.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace purgolix::platform {
namespace {

// A fixed buffer, so the signal handler never touches the heap.
char pending_path[4096];
volatile sig_atomic_t pending = 0;

}  // namespace

void NoteTemporaryFile(const std::string& path) {
  pending = 0;
  const std::size_t n = std::min(path.size(), sizeof pending_path - 1);
  std::memcpy(pending_path, path.data(), n);
  pending_path[n] = '\0';
  pending = 1;
}

void ForgetTemporaryFile() { pending = 0; }

void RemovePendingTemporaryFile() {
  if (pending != 0) {
    unlink(pending_path);
    pending = 0;
  }
}

}  // namespace purgolix::platform
