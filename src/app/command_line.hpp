// The command line. The program reads none of its own: no argument is an ordinary run, and
// three words, each as the only argument, ask something else. Any other command line is
// refused before anything starts, the word named in the escaped form of screening::Quoted,
// so no control byte of it reaches the terminal.
#pragma once

#include <string>
#include <string_view>

namespace purgolix::app {

enum class Request {
  kRun,          // no argument
  kInformation,  // --help or --version: `text` is the answer
  kCheck,        // --check
  kRefused,      // anything else: `text` is the one line for standard error
};

struct CommandLine {
  Request request = Request::kRun;
  std::string text;  // LF line ends
};

CommandLine ReadCommandLine(int argc, const char* const* argv);

// Writes the text to `fd`, and nothing else: no file, no screen, no terminal setting is
// touched. A reader that has gone loses the text.
void WriteText(int fd, std::string_view text);

}  // namespace purgolix::app
