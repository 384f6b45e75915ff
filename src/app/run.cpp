#include "app/run.hpp"

#include <cstdio>
#include <optional>

#include "io/console.hpp"
#include "io/failure.hpp"
#include "io/runtime.hpp"
#include "platform/file_system.hpp"
#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

void Report(io::Console& console, const io::Failure& failure) {
  console.WriteStandardOutput(io::FormatFailureReport(failure.number(), failure.where()));
}

// The end of every run: channels closed (their failures reported too), the closing key wait
// after a failure or a break, the console put back.
int EndRun(io::Runtime& runtime, bool failure_recorded) {
  for (const io::Failure& failure : runtime.channels.CloseAllCollecting()) {
    Report(runtime.console, failure);
    failure_recorded = true;
  }
  if (failure_recorded) runtime.console.ClosingKeyWait();
  runtime.console.Restore();
  return 0;
}

}  // namespace

int Run() {
  std::unique_ptr<io::Console> console;
  std::optional<io::MemoryPool> pool;
  try {
    console = io::StartConsole();
    pool.emplace();
  } catch (const std::bad_alloc&) {
    std::fputs("\r\nOut of memory\r\n", stdout);
    return 0;
  }
  io::ChannelTable channels(*pool, platform::HostFileSystem());
  io::Runtime runtime{*pool, channels, *console};
  bool failure_recorded = false;
  try {
    screening::RunDriver(runtime);
  } catch (const io::Failure& failure) {
    Report(*console, failure);
    failure_recorded = true;
  } catch (const io::BreakRequested&) {
    console->WriteStandardOutput("*Break*");
    failure_recorded = true;
  }
  return EndRun(runtime, failure_recorded);
}

}  // namespace purgolix::app
