#include "support/fault_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kGnuTime = "/usr/bin/time";

// Everything the test process holds beyond 0, 1 and 2 is closed, so that the limit of open
// files counts only what the run itself opens.
void CloseInheritedDescriptors() {
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
  for (int fd = 3; fd < 1024; ++fd) close(fd);
}

[[noreturn]] void StartChild(const fs::path& dir, const FaultRun& run, const fs::path& in_path,
                             const fs::path& memory_path, int out_fd) {
  if (run.close_stdin) {
    close(STDIN_FILENO);
  } else {
    const int in = open(in_path.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(126);
  }
  if (out_fd >= 0) {
    if (dup2(out_fd, STDOUT_FILENO) < 0) _exit(126);
  } else {
    close(STDOUT_FILENO);
  }
  CloseInheritedDescriptors();
  if (chdir(dir.c_str()) != 0) _exit(126);
  setsid();                  // no controlling terminal
  signal(SIGPIPE, SIG_DFL);  // as a shell starts it: the program decides for itself
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT must not leave a core file in the directory
#ifdef __x86_64__
  if (run.signal_at_return_of && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(124);
#endif
  if (run.open_files_limit) {
    const rlimit files{*run.open_files_limit, *run.open_files_limit};
    if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(125);
  }
  if (run.file_size_limit) {
    const rlimit size{*run.file_size_limit, *run.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(125);
  }
  if (run.address_space_limit) {
    const rlimit space{*run.address_space_limit, *run.address_space_limit};
    if (setrlimit(RLIMIT_AS, &space) != 0) _exit(125);
  }
  signal(SIGXFSZ, SIG_DFL);  // the limit's signal as a shell leaves it: it ends a process
  if (run.measure_memory) {
    execl(kGnuTime, "time", "-f", "%M", "-o", memory_path.c_str(), PURGOLIX_BINARY,
          static_cast<char*>(nullptr));
  } else {
    execl(PURGOLIX_BINARY, "purgolix", static_cast<char*>(nullptr));
  }
  _exit(127);
}

// Reads the run's output until it closes standard output or the time is up, sending the
// signal once the output holds its text.
void Follow(pid_t pid, int out_fd, const FaultRun& run, Clock::time_point deadline,
            FaultRunResult& result) {
  char buffer[4096];
  while (out_fd >= 0) {
    if (run.signal != 0 && !run.signal_after.empty() && !result.signal_sent &&
        result.output.find(run.signal_after) != std::string::npos) {
      kill(pid, run.signal);
      result.signal_sent = true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd p{out_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t n = read(out_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
}

void Record(int status, FaultRunResult& result) {
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
}

void Reap(pid_t pid, Clock::time_point deadline, FaultRunResult& result) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (Clock::now() >= deadline && !result.timed_out) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    }
    usleep(2000);
  }
  Record(status, result);
}

#ifdef __x86_64__
// The path that an openat of the tracee names, read word by word from its memory.
std::string TraceePath(pid_t pid, unsigned long long address) {
  std::string path;
  for (std::size_t i = 0; i < 4096; i += sizeof(long)) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, pid, address + i, nullptr);
    if (errno != 0) break;
    const auto* bytes = reinterpret_cast<const char*>(&word);
    for (std::size_t b = 0; b < sizeof(long); ++b) {
      if (bytes[b] == '\0') return path;
      path.push_back(bytes[b]);
    }
  }
  return path;
}

std::string TraceeFileOf(pid_t pid, unsigned long long fd) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
      .string();
}

bool Matches(pid_t pid, const user_regs_struct& regs, const SyscallPoint& point) {
  if (static_cast<long>(regs.orig_rax) != point.number) return false;
  if (point.number == SYS_openat) {
    return TraceePath(pid, regs.rsi).find(point.path_part) != std::string::npos;
  }
  if (point.number == SYS_fsync) {
    return TraceeFileOf(pid, regs.rdi).find(point.path_part) != std::string::npos;
  }
  return true;
}

// Follows the run from system call to system call up to the return of the first one that
// matches, sends the signal there and lets the run go on untraced: the signal is delivered
// as the call returns. False when the run ended while traced (its status is recorded).
bool SignalAtReturn(pid_t pid, const FaultRun& run, FaultRunResult& result) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return true;
  if (!WIFSTOPPED(status)) {  // it never reached the exec
    Record(status, result);
    return false;
  }
  result.traced = true;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool entering = true;
  bool matched = false;
  int countdown = -1;  // calls to enter up to the one whose return is the point
  int pass_signal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, pass_signal) != 0) return true;
    if (waitpid(pid, &status, 0) != pid) return true;
    if (!WIFSTOPPED(status)) {  // the run ended before the call came
      Record(status, result);
      return false;
    }
    pass_signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_signal = WSTOPSIG(status);  // a signal of the run's own: delivered as usual
      continue;
    }
    if (entering) {
      user_regs_struct regs{};
      ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
      if (countdown < 0 && Matches(pid, regs, *run.signal_at_return_of)) {
        countdown = run.signal_at_return_of->calls_after + 1;
      }
      matched = countdown > 0 && --countdown == 0;
    } else if (matched) {
      kill(pid, run.signal);
      result.signal_sent = true;
      ptrace(PTRACE_DETACH, pid, nullptr, 0);
      return true;
    }
    entering = !entering;
  }
}
#else
bool SignalAtReturn(pid_t, const FaultRun&, FaultRunResult&) { return true; }
#endif

// The last line of GNU time's report: the peak resident memory in KiB. Before it stands a
// line of its own when the program's exit status was not 0.
long ReadMeasuredMemory(const fs::path& path) {
  std::ifstream in(path);
  long kib = -1;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
      kib = std::stol(line);
    }
  }
  return kib;
}

}  // namespace

bool CanMeasureMemory() { return access(kGnuTime, X_OK) == 0; }

FaultRunResult RunPurgolixFaulted(const fs::path& dir, const FaultRun& run) {
  ScratchDir io;
  io.Write("stdin", run.input);
  int pipe_fds[2] = {-1, -1};
  if (run.stdout_kind != StdoutKind::kClosed && pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (run.stdout_kind == StdoutKind::kBrokenPipe) {
    close(pipe_fds[0]);  // the reader is gone before the first byte
    pipe_fds[0] = -1;
  }
  const Clock::time_point deadline = Clock::now() + run.time_limit;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) StartChild(dir, run, io.path() / "stdin", io.path() / "memory", pipe_fds[1]);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);

  FaultRunResult result;
  const bool running = !run.signal_at_return_of || SignalAtReturn(pid, run, result);
  if (result.signal_sent && run.after_signal) run.after_signal(pid);
  Follow(pid, pipe_fds[0], run, deadline, result);
  if (pipe_fds[0] >= 0) close(pipe_fds[0]);
  if (running) Reap(pid, deadline, result);
  if (run.measure_memory) result.max_rss_kib = ReadMeasuredMemory(io.path() / "memory");
  return result;
}

}  // namespace purgolix::testing
