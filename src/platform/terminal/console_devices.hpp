// The devices a console works on, as the host found them at start. A device that the host
// does not have is null: no physical screen (the model alone), no keyboard.
#pragma once

#include "platform/process/tick_clock.hpp"
#include "platform/terminal/byte_output.hpp"
#include "platform/terminal/display.hpp"
#include "platform/terminal/key_watch.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/terminal/terminal_facts.hpp"

namespace purgolix::platform {

struct ConsoleDevices {
  // Standard input / output is not the terminal.
  bool input_redirected = false;
  bool output_redirected = false;
  ScreenSize size;
  // Keys were typed before the run began; they stay unread for whoever reads next.
  bool typed_ahead = false;
  Display* display = nullptr;
  Keys* keyboard = nullptr;
  // Watches the keyboard's bytes without reading them; present with the keyboard.
  KeyWatch* key_watch = nullptr;
  // Standard input while it is redirected, its bytes as keys.
  Keys* redirected_input = nullptr;
  ByteOutput* standard_output = nullptr;
  const Clock* clock = nullptr;
};

}  // namespace purgolix::platform
