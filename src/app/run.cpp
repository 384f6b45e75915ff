#include "app/run.hpp"

#include <cstdio>
#include <new>
#include <optional>
#include <source_location>

#include "io/console/console.hpp"
#include "io/failure.hpp"
#include "io/runtime.hpp"
#include "platform/files/file_system.hpp"
#include "platform/process/signal_handlers.hpp"
#include "platform/terminal/host_console.hpp"
#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

// Once the run is over, a step that finds the host's memory gone is left out: what it would
// show is lost, and the end of the run goes on to put the terminal back.
template <typename Step>
void UnlessMemoryIsGone(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
  }
}

void Report(io::Console& console, const io::Failure& failure) {
  UnlessMemoryIsGone([&] {
    console.WriteStandardOutput(io::FormatFailureReport(failure.number(), failure.where()));
  });
}

// The console on the process's own devices. A closed output and the file-size limit are
// failures of the write from the start; the handlers that put the terminal back come with
// the terminal's mode.
struct ProcessConsole {
  bool output_signals_ignored = (platform::IgnoreOutputSignals(), true);
  platform::HostConsole host;
  io::Console console{host.devices()};
};

// The run itself; true when it ended in a failure or a break, which are reported here. The
// host's memory running out (a limit on the address space) is failure 7, raised where it
// is caught: the steps it broke off are unwound, their new copy removed.
bool Screen(io::Runtime& runtime) {
  try {
    screening::RunDriver(runtime);
    return false;
  } catch (const io::Failure& failure) {
    Report(runtime.console, failure);
  } catch (const io::BreakRequested&) {
    UnlessMemoryIsGone([&] { runtime.console.WriteStandardOutput("*Break*"); });
  } catch (const std::bad_alloc&) {
    const io::FailureLocation here = io::LocationOf(std::source_location::current());
    Report(runtime.console, io::Failure(io::failure::kOutOfMemory, here));
  }
  return true;
}

// The end of every run: channels closed (their failures reported too), the closing key wait
// after a failure or a break, the terminal put back.
int EndRun(io::Runtime& runtime, platform::HostConsole& host, bool failure_recorded) {
  UnlessMemoryIsGone([&] {
    for (const io::Failure& failure : runtime.channels.CloseAllCollecting()) {
      Report(runtime.console, failure);
      failure_recorded = true;
    }
  });
  if (failure_recorded) UnlessMemoryIsGone([&] { runtime.console.ClosingKeyWait(); });
  host.Restore();
  return 0;
}

}  // namespace

int Run() {
  std::optional<ProcessConsole> process;
  std::optional<io::MemoryPool> pool;
  try {
    process.emplace();
    pool.emplace();
  } catch (const std::bad_alloc&) {
    std::fputs("\r\nOut of memory\r\n", stdout);
    return 0;
  }
  io::ChannelTable channels(*pool, platform::HostFileSystem());
  io::Runtime runtime{*pool, channels, process->console};
  return EndRun(runtime, process->host, Screen(runtime));
}

}  // namespace purgolix::app
