// The program's entry point: holds the standard descriptors, answers --help and --version,
// otherwise starts the console and hands over to the run driver.
#include "app/command_line.hpp"
#include "app/run.hpp"
#include "platform/standard_descriptors.hpp"

int main(int argc, char** argv) {
  purgolix::platform::HoldStandardDescriptors();
  if (const auto text = purgolix::app::InformationRequested(argc, argv)) {
    return purgolix::app::PrintInformation(*text);
  }
  return purgolix::app::Run();
}
