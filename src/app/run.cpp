#include "app/run.hpp"

#include <cstdio>
#include <optional>

#include "io/console.hpp"
#include "io/failure.hpp"
#include "io/runtime.hpp"
#include "platform/file_system.hpp"
#include "platform/host_console.hpp"
#include "platform/signal_handlers.hpp"
#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

void Report(io::Console& console, const io::Failure& failure) {
  console.WriteStandardOutput(io::FormatFailureReport(failure.number(), failure.where()));
}

// The console on the process's own devices. The handlers that put the terminal back come
// first, so that no signal finds the terminal changed without them.
struct ProcessConsole {
  bool handlers_installed = (platform::InstallExitHandlers(), true);
  platform::HostConsole host;
  io::Console console{host.devices()};
};

// The end of every run: channels closed (their failures reported too), the closing key wait
// after a failure or a break, the terminal put back.
int EndRun(io::Runtime& runtime, platform::HostConsole& host, bool failure_recorded) {
  for (const io::Failure& failure : runtime.channels.CloseAllCollecting()) {
    Report(runtime.console, failure);
    failure_recorded = true;
  }
  if (failure_recorded) runtime.console.ClosingKeyWait();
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
  io::Console& console = process->console;
  io::ChannelTable channels(*pool, platform::HostFileSystem());
  io::Runtime runtime{*pool, channels, console};
  bool failure_recorded = false;
  try {
    screening::RunDriver(runtime);
  } catch (const io::Failure& failure) {
    Report(console, failure);
    failure_recorded = true;
  } catch (const io::BreakRequested&) {
    console.WriteStandardOutput("*Break*");
    failure_recorded = true;
  }
  return EndRun(runtime, process->host, failure_recorded);
}

}  // namespace purgolix::app
