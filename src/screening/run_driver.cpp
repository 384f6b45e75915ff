/*
 * Runs the program once, choosing between setup and screening by whether the configuration file
 * holds text. A single state object passes through the steps: reading the configuration fills in
 * the two file names, the loaders add the scan text and the word list, and the search sets the
 * flag that picks the outcome. Each step relies on what earlier ones stored, so their order
 * matters.
 */
#include "screening/run_driver.hpp"

#include <string>

#include "screening/banner.hpp"
#include "screening/file_replacement.hpp"
#include "screening/presence_probe.hpp"
#include "screening/run_state.hpp"
#include "screening/scan_text_loader.hpp"
#include "screening/setup_dialogue.hpp"
#include "screening/word_list_loader.hpp"
#include "screening/word_search.hpp"

namespace purgolix::screening {
namespace {

constexpr int kConfigChannel = 1;
constexpr std::string_view kCorruptConfig = "Config File PURGOLIX.CFG is Corrupt or Invalid!";

// The two names of the configuration; false (after the message) when it has fewer lines.
bool ReadConfiguration(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(kConfigFileName, kConfigChannel, io::ChannelMode::kReading);
  if (channels.AtEndOfText(kConfigChannel)) {
    runtime.console.PrintText(kCorruptConfig, true);
    return false;
  }
  state.process_file = channels.ReadLine(kConfigChannel);
  // A file with just one line gets here with process_file already set; the false return makes the
  // caller end the run before using it. Lines after the second are never read.
  if (channels.AtEndOfText(kConfigChannel)) {
    runtime.console.PrintText(kCorruptConfig, true);
    return false;
  }
  state.replacement_file = channels.ReadLine(kConfigChannel);
  // The loaders open the same channel number, 1, later in the run.
  channels.CloseChannels({kConfigChannel});
  return true;
}

void MissingFile(io::Runtime& runtime, std::string_view message) {
  runtime.console.PrintText(message, true);
  runtime.console.Pause(1);
}

void Screen(RunState& state, io::Runtime& runtime) {
  ShowBanner(runtime.console, "Purgolix! Version " + state.version_text.bytes());
  // An existing file without text is reported as not found too.
  if (!PresenceProbe(runtime, state.process_file.view())) {
    return MissingFile(runtime, "File Not Found! Try Again...");
  }
  LoadScanText(state, runtime);
  if (!PresenceProbe(runtime, kWordListFileName)) {
    return MissingFile(runtime, "Please Create BADWORDS.CTL");
  }
  LoadBadWordList(state, runtime);
  SearchWordList(state, runtime);
  if (state.found) return ReplaceFile(state, runtime);
  runtime.console.PrintText("No Bad Words Found!", true);
}

}  // namespace

void RunDriver(io::Runtime& runtime) {
  RunState state;
  state.version_text = io::Text(runtime.pool, std::string(kVersionText));
  state.config_file_name = io::Text(runtime.pool, std::string(kConfigFileName));
  state.word_list_file_name = io::Text(runtime.pool, std::string(kWordListFileName));
  // An empty configuration file also leads to setup, which writes it anew and ends the run without
  // screening.
  if (!PresenceProbe(runtime, kConfigFileName)) return SetupDialogue(state, runtime);
  if (!ReadConfiguration(state, runtime)) return;
  Screen(state, runtime);
}

}  // namespace purgolix::screening
