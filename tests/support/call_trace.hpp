// Runs the binary traced from its start to its end and records, in order, the system calls
// that bring data to the disk or move names, with the file each concerns: what tells that a
// run's result is on the disk before it says so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace purgolix::testing {

struct TracedCall {
  long number = -1;
  // fsync, fdatasync, syncfs: the file of the descriptor. rename, renameat, renameat2: the
  // new name, as a path from the root when it is named in a directory held open. write to
  // standard output: the bytes. Otherwise empty.
  std::string detail;
};

struct CallTrace {
  bool traced = false;  // false where the machine does not allow tracing (or not x86-64)
  std::vector<TracedCall> calls;
  int exit_status = -1;
};

// Standard input and output on /dev/null (what goes out is in the trace), no controlling
// terminal.
CallTrace TraceRun(const std::filesystem::path& dir);

}  // namespace purgolix::testing
