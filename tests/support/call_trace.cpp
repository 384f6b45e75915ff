/*
 * Forks a child that asks to be traced and execs the binary, while the parent resumes it from one
 * system call stop to the next. At each entry the parent reads the registers and, where the call
 * needs it, the child's memory or descriptor links, and appends one record to the trace. Elsewhere
 * than on x86-64 nothing runs and the trace keeps its defaults.
 */
#include "support/call_trace.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace purgolix::testing {
namespace fs = std::filesystem;
namespace {

#ifdef __x86_64__
[[noreturn]] void StartTraced(const fs::path& dir) {
  const int in = open("/dev/null", O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
      chdir(dir.c_str()) != 0) {
    _exit(126);
  }
  setsid();
  // The leak check of a sanitised build refuses to run under a tracer and fails the run.
  const char* options = getenv("ASAN_OPTIONS");
  // Appended last because a later setting overrides an earlier one: "a=1" becomes
  // "a=1:detect_leaks=0".
  const std::string asan = std::string(options == nullptr ? "" : options) + ":detect_leaks=0";
  setenv("ASAN_OPTIONS", asan.c_str(), 1);
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(124);
  execl(PURGOLIX_BINARY, "purgolix", static_cast<char*>(nullptr));
  _exit(127);
}

// Up to `limit` bytes of the tracee's memory at `address`; a string ends at its NUL.
std::string PeekBytes(pid_t pid, unsigned long long address, std::size_t limit, bool string) {
  std::array<char, 4096> buffer{};
  limit = std::min(limit, buffer.size());
  iovec local{buffer.data(), limit};
  iovec remote{reinterpret_cast<void*>(address), limit};
  const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
  if (n <= 0) return {};
  std::string bytes(buffer.data(), static_cast<std::size_t>(n));
  // Without a NUL, find gives npos and substr keeps everything read.
  return string ? bytes.substr(0, bytes.find('\0')) : bytes;
}

std::string FileOfDescriptor(pid_t pid, unsigned long long fd) {
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  std::error_code error;
  return fs::read_symlink(link, error).string();
}

std::string Detail(pid_t pid, const user_regs_struct& regs) {
  switch (regs.orig_rax) {
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_syncfs:
      return FileOfDescriptor(pid, regs.rdi);
    case SYS_rename:
      return PeekBytes(pid, regs.rsi, 4096, true);
    case SYS_renameat:
    case SYS_renameat2: {
      const std::string name = PeekBytes(pid, regs.r10, 4096, true);
      // The descriptor is an int, so only the register's low half counts: 0xffffff9c there is
      // -100, AT_FDCWD, whatever the upper half holds.
      if (name.starts_with('/') || static_cast<int>(regs.rdx) == AT_FDCWD) return name;
      return FileOfDescriptor(pid, regs.rdx) + "/" + name;
    }
    case SYS_write:
      return regs.rdi == 1 ? PeekBytes(pid, regs.rsi, regs.rdx, false) : std::string();
    default:
      return {};
  }
}

// Stops at every system call's entry and records it, until the run ends. False when the run
// is still there, stopped.
bool Follow(pid_t pid, CallTrace& trace) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  if (!WIFSTOPPED(status)) return true;  // it never reached the exec
  trace.traced = true;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  // The stop already taken is the trap after the exec, so the next system call stop is an entry;
  // from there entries and exits alternate.
  bool entering = true;
  int pass_signal = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal) == 0 &&
         waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    pass_signal = 0;
    // TRACESYSGOOD adds 0x80 to system call stops. Any other stop is taken as a signal and handed
    // on at the next resume, or the run would not get it; `entering` stays as it was.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_signal = WSTOPSIG(status);
      continue;
    }
    if (entering) {
      user_regs_struct regs{};
      ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
      trace.calls.push_back({static_cast<long>(regs.orig_rax), Detail(pid, regs)});
    }
    entering = !entering;
  }
  if (WIFEXITED(status)) trace.exit_status = WEXITSTATUS(status);
  // When ptrace or the wait fails, `status` still holds the last stop, so this is false and the
  // caller has to kill and reap the child.
  return WIFEXITED(status) || WIFSIGNALED(status);
}
#endif

}  // namespace

CallTrace TraceRun(const fs::path& dir) {
  CallTrace trace;
#ifdef __x86_64__
  const pid_t pid = fork();
  if (pid < 0) return trace;
  if (pid == 0) StartTraced(dir);
  if (!Follow(pid, trace)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
#else
  static_cast<void>(dir);
#endif
  return trace;
}

}  // namespace purgolix::testing
