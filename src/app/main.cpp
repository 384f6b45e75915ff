// The program's entry point: holds the standard descriptors, reads the command line, then
// answers it, refuses it, checks, or starts the console and hands over to the run driver.
#include <unistd.h>

#include "app/check.hpp"
#include "app/command_line.hpp"
#include "app/run.hpp"
#include "platform/process/standard_descriptors.hpp"

int main(int argc, char** argv) {
  purgolix::platform::HoldStandardDescriptors();
  using purgolix::app::Request;
  const purgolix::app::CommandLine command = purgolix::app::ReadCommandLine(argc, argv);
  switch (command.request) {
    case Request::kInformation:
      purgolix::app::WriteText(STDOUT_FILENO, command.text);
      return 0;
    case Request::kRefused:
      purgolix::app::WriteText(STDERR_FILENO, command.text);
      return 2;
    case Request::kCheck:
      return purgolix::app::Check();
    case Request::kRun:
      break;
  }
  return purgolix::app::Run();
}
