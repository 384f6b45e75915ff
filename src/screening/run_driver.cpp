/*
 * Takes a run from its configuration to an outcome, returned as a Road. Without a usable
 * configuration the run ends early; otherwise its two lines name the files, and screening loads
 * the text, loads the word list and searches. The stages hand their results on through the shared
 * RunState, so their order matters: the names must be read before the loads, and the search must
 * set `found` before it is tested.
 */
#include "screening/run_driver.hpp"

#include <string>

#include "screening/banner.hpp"
#include "screening/file_replacement.hpp"
#include "screening/presence_probe.hpp"
#include "screening/replacement_check.hpp"
#include "screening/scan_text_loader.hpp"
#include "screening/setup_dialogue.hpp"
#include "screening/word_list_loader.hpp"
#include "screening/word_search.hpp"

namespace purgolix::screening {
namespace {

constexpr int kConfigChannel = 1;

// The two names of the configuration; false (after the message) when it has fewer lines.
bool ReadConfiguration(RunState& state, io::Runtime& runtime) {
  io::ChannelTable& channels = runtime.channels;
  channels.OpenChannel(kConfigFileName, kConfigChannel, io::ChannelMode::kReading);
  if (channels.AtEndOfText(kConfigChannel)) {
    runtime.console.PrintLine(kCorruptConfigMessage);
    return false;
  }
  state.process_file = channels.ReadLine(kConfigChannel);
  // A file of one line ends here, with process_file already set and replacement_file not.
  if (channels.AtEndOfText(kConfigChannel)) {
    runtime.console.PrintLine(kCorruptConfigMessage);
    return false;
  }
  state.replacement_file = channels.ReadLine(kConfigChannel);
  channels.CloseChannels({kConfigChannel});
  return true;
}

Road MissingFile(io::Runtime& runtime, std::string_view message, Road road) {
  runtime.console.PrintLine(message);
  runtime.console.Pause(1);
  return road;
}

Road Screen(RunState& state, io::Runtime& runtime, RunMode mode) {
  ShowBanner(runtime.console, "Purgolix! Version " + state.version_text.bytes());
  // The step is recorded before its work begins, so that a failure inside it leaves state.step
  // telling where it arose.
  state.step = Step::kFileToProcess;
  if (!PresenceProbe(runtime, state.process_file.view())) {
    return MissingFile(runtime, kFileNotFoundMessage, Road::kNoFileToProcess);
  }
  LoadScanText(state, runtime);
  state.step = Step::kWordList;
  if (!PresenceProbe(runtime, kWordListFileName)) {
    return MissingFile(runtime, kCreateWordListMessage, Road::kNoWordList);
  }
  LoadBadWordList(state, runtime);
  state.step = Step::kSearch;
  SearchWordList(state, runtime);
  if (state.found) {
    state.step = Step::kReplacement;
    if (mode == RunMode::kRun) ReplaceFile(state, runtime);
    if (mode == RunMode::kCheck) CheckReplacement(state, runtime);
    // A check returns this road too, though it has replaced nothing: here it tells that a word was
    // found.
    return Road::kReplaced;
  }
  runtime.console.PrintLine("No Bad Words Found!");
  return Road::kClean;
}

}  // namespace

Road RunDriver(io::Runtime& runtime, RunState& state, RunMode mode) {
  state.version_text = io::Text(runtime.pool, std::string(kVersionText));
  state.config_file_name = io::Text(runtime.pool, std::string(kConfigFileName));
  state.word_list_file_name = io::Text(runtime.pool, std::string(kWordListFileName));
  // A configuration that exists but holds no text counts as absent, so it leads to setup and not
  // to the corrupt message.
  if (!PresenceProbe(runtime, kConfigFileName)) {
    if (mode == RunMode::kRun) SetupDialogue(state, runtime);
    return Road::kSetup;
  }
  if (!ReadConfiguration(state, runtime)) return Road::kCorruptConfig;
  return Screen(state, runtime, mode);
}

}  // namespace purgolix::screening
