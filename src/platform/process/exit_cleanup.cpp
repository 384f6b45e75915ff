/*
 * Keeps one noted file name in static storage, where a signal handler can reach it, with `pending`
 * telling whether the note is complete.
 */
#include "platform/process/exit_cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace purgolix::platform {
namespace {

// A fixed buffer, so the signal handler never touches the heap.
char pending_name[4096];
volatile sig_atomic_t pending_dir = AT_FDCWD;
volatile sig_atomic_t pending = 0;

}  // namespace

void NoteTemporaryFile(int dir_fd, const std::string& name) {
  // Cleared before the name changes and set again last, so a handler that interrupts the copying
  // finds nothing to remove rather than a half-written name.
  pending = 0;
  const std::size_t n = std::min(name.size(), sizeof pending_name - 1);
  std::memcpy(pending_name, name.data(), n);
  pending_name[n] = '\0';
  pending_dir = dir_fd;
  pending = 1;
}

void NoteTemporaryFile(const std::string& path) { NoteTemporaryFile(AT_FDCWD, path); }

void ForgetTemporaryFile() { pending = 0; }

void RemovePendingTemporaryFile() {
  if (pending != 0) {
    unlinkat(pending_dir, pending_name, 0);
    pending = 0;
  }
}

}  // namespace purgolix::platform
