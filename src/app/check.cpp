#include "app/check.hpp"

#include <unistd.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "io/console/console.hpp"
#include "io/runtime.hpp"
#include "platform/files/file_system.hpp"
#include "platform/files/refusal_reason.hpp"
#include "platform/process/tick_clock.hpp"
#include "platform/terminal/byte_output.hpp"
#include "platform/terminal/console_devices.hpp"
#include "screening/check_report.hpp"
#include "screening/hit_place.hpp"
#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

// The run's messages go nowhere: the check tells the outcome itself.
class NoOutput final : public platform::ByteOutput {
 public:
  void Write(std::string_view) override {}
};

// A clock whose waits are over as they begin: a pause takes no time.
class StillClock final : public platform::Clock {
 public:
  std::int64_t NowNanoseconds() const override { return now_; }
  void SleepNanoseconds(std::int64_t duration) const override { now_ += duration; }

 private:
  mutable std::int64_t now_ = 0;
};

// A console with no screen, no keyboard and no standard input: both sides count as
// redirected, so nothing waits for a key and the terminal is never asked or changed.
struct DevicelessConsole {
  NoOutput output;
  StillClock clock;
  platform::ConsoleDevices devices = [this] {
    platform::ConsoleDevices none;
    none.input_redirected = true;
    none.output_redirected = true;
    none.size = {80, 25};
    none.standard_output = &output;
    none.clock = &clock;
    return none;
  }();
  io::Console console{devices};
};

std::optional<std::string> CurrentDirectory() {
  std::string directory;
  if (!platform::HostFileSystem().CurrentDirectory(directory)) return std::nullopt;
  return directory;
}

void Failed(screening::CheckFindings& findings, const io::Failure& failure) {
  findings.road.reset();
  findings.failure_number = failure.number();
  findings.cause = failure.cause();
  if (findings.cause) {
    findings.reason = platform::RefusalReason(findings.cause->path, findings.cause->error);
  }
}

// The run's way, and the end of the run: its channels closed, their failures counted.
void Screen(io::Runtime& runtime, screening::RunState& state, screening::CheckFindings& findings) {
  try {
    findings.road = screening::RunDriver(runtime, state, screening::RunMode::kCheck);
  } catch (const io::Failure& failure) {
    Failed(findings, failure);
  } catch (const std::bad_alloc&) {
    findings.road.reset();
    findings.failure_number = io::failure::kOutOfMemory;
  }
  for (const io::Failure& failure : runtime.channels.CloseAllCollecting()) {
    if (findings.road) Failed(findings, failure);
  }
}

// Where the word found lies in the file, read again on a pool and channels of its own.
std::optional<screening::FilePlace> PlaceOfHit(const screening::RunState& state) {
  const auto offset =
      screening::FirstPlace(state.scan_text.view(), state.bad_word_list[state.found_word].view());
  if (!offset) return std::nullopt;
  io::MemoryPool pool;
  io::ChannelTable channels(pool, platform::HostFileSystem());
  return screening::PlaceInFile(channels, state.process_file.view(), *offset);
}

}  // namespace

int Check() {
  screening::CheckReport report;
  try {
    DevicelessConsole devices;
    io::MemoryPool pool;
    io::ChannelTable channels(pool, platform::HostFileSystem());
    io::Runtime runtime{pool, channels, devices.console};
    screening::RunState state;
    screening::CheckFindings findings;
    Screen(runtime, state, findings);
    if (findings.road == screening::Road::kReplaced) findings.place = PlaceOfHit(state);
    findings.current_directory = CurrentDirectory();
    report = screening::ReportCheck(state, findings);
  } catch (const std::bad_alloc&) {
    report.text = "would fail: Out of memory\n";
  }
  // Written once every channel is closed, so no file can have taken the output's number.
  WriteText(STDOUT_FILENO, report.text);
  return report.exit_status;
}

}  // namespace purgolix::app
