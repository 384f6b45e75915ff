#include "screening/setup_dialogue.hpp"

#include <string>

#include "io/console/ask_text.hpp"
#include "screening/banner.hpp"

namespace purgolix::screening {
namespace {

constexpr int kConfigChannel = 1;

}  // namespace

// The answers go into the file as parsed; they are checked only when a later run opens them.
void SetupDialogue(RunState& state, io::Runtime& runtime) {
  std::string title = "Purgolix! Version ";
  title += state.version_text.view();
  title += " -=Internal Config=-";
  ShowBanner(runtime.console, title);

  const io::Text process_file = io::AskText(runtime, "File To Process: ");
  const io::Text replacement_file = io::AskText(runtime, "File To Replace With: ");

  runtime.channels.OpenChannel(kConfigFileName, kConfigChannel, io::ChannelMode::kWriting);
  runtime.channels.WriteLine(kConfigChannel, process_file.view());
  runtime.channels.WriteLine(kConfigChannel, replacement_file.view());
  runtime.channels.CloseChannels({kConfigChannel});

  runtime.console.PrintLine("Purgolix! Has been configured. Thankyou For Trying Purgolix!");
}

}  // namespace purgolix::screening
