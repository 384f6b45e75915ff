// The two questions a Linux user asks a program first: --help and --version, each as the
// only argument. Any other command line is not read at all and the run goes on as usual.
#pragma once

#include <optional>
#include <string>

namespace purgolix::app {

// The text that answers the command line (LF line ends), or nothing for an ordinary run.
std::optional<std::string> InformationRequested(int argc, const char* const* argv);

// Writes the answer to standard output, and nothing else: no file, no screen, no terminal
// setting is touched. Returns the exit status, 0.
int PrintInformation(const std::string& text);

}  // namespace purgolix::app
