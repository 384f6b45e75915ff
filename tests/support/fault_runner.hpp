// Runs the purgolix binary under a fault: a low limit of open files, of the file size or of
// the address space, a standard output whose reader is gone or that is not open at all, a
// standard input that is closed, or a signal sent once the output has reached a given text
// or as a given system call returns. Standard input and output are never a terminal.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace purgolix::testing {

enum class StdoutKind {
  kPipe,        // read by the test: the output is returned
  kBrokenPipe,  // a pipe whose reader has gone before the run starts
  kClosed,      // descriptor 1 not open at all
};

// A system call of the run, by number; for an open (openat), only one whose path holds
// `path_part`, for an fsync only one of a file whose path holds it. The point is that call,
// or the call that comes `calls_after` calls after it.
struct SyscallPoint {
  long number = -1;
  std::string path_part;
  int calls_after = 0;
};

struct FaultRun {
  std::string input;         // standard input: a file holding these bytes
  bool close_stdin = false;  // descriptor 0 not open at all
  StdoutKind stdout_kind = StdoutKind::kPipe;
  std::optional<rlim_t> open_files_limit;     // RLIMIT_NOFILE set in the child before exec
  std::optional<rlim_t> file_size_limit;      // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it
  std::optional<rlim_t> address_space_limit;  // RLIMIT_AS in bytes, as `ulimit -v` sets it
  int signal = 0;                             // sent once the output holds `signal_after`
  std::string signal_after;
  // Or sent exactly as the first such call returns, before the program has done anything
  // more: the run is traced up to that call. Needs ptrace and x86-64.
  std::optional<SyscallPoint> signal_at_return_of;
  // Called with the run's process id once that signal is sent, while the run is no longer
  // traced: a stop signal lets the test change the world under a stopped run, and go on.
  std::function<void(pid_t)> after_signal;
  // The run is killed when it lasts longer: a hang guard, not a measure of speed.
  std::chrono::seconds time_limit{30};
  // Measures the program's peak resident memory. The test process's own memory would count
  // in a child forked from it, so the program is started by GNU time, a process of its own.
  bool measure_memory = false;
};

struct FaultRunResult {
  std::string output;
  int exit_status = -1;  // when the process exited
  int term_signal = 0;   // when a signal ended it
  bool timed_out = false;
  bool signal_sent = false;
  bool traced = false;    // the run could be traced (signal_at_return_of)
  long max_rss_kib = -1;  // the program's peak resident memory; -1 when not measured
};

// Whether the peak resident memory of a run can be measured here (GNU time is installed).
bool CanMeasureMemory();

FaultRunResult RunPurgolixFaulted(const std::filesystem::path& dir, const FaultRun& run);

}  // namespace purgolix::testing
