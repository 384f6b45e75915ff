/*
 * Answers a command line made of one known word and leaves any other to the ordinary run. The text
 * is built first without any output; PrintInformation then sends it with plain write calls, so no
 * console is needed.
 */
#include "app/command_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

constexpr std::string_view kUsage =
    "Usage: purgolix\n"
    "       purgolix --help | --version\n"
    "\n"
    "Screens one text file in the current directory for any word of BADWORDS.CTL and,\n"
    "when one occurs, replaces the file with a copy of a prepared replacement file.\n"
    "The first run asks for the two file names and writes PURGOLIX.CFG; every later\n"
    "run screens once and ends. No other argument is read. The exit status is 0 on\n"
    "every road: the outcome is the message printed on standard output.\n"
    "\n"
    "Files, in the current directory, with CR LF line ends (a bare LF does not end a\n"
    "line: a list written with LF alone is one word):\n"
    "  PURGOLIX.CFG  the name of the file to process, then of the replacement file\n"
    "  BADWORDS.CTL  the bad words, one a line\n"
    "\n"
    "See purgolix(1).\n";

}  // namespace

std::optional<std::string> InformationRequested(int argc, const char* const* argv) {
  // The program name counts too, so 2 means exactly one argument; `purgolix --help x` gives 3 and
  // runs as usual. The test also guards the read of argv[1].
  if (argc != 2) return std::nullopt;
  const std::string_view word = argv[1];
  if (word == "--help") return std::string(kUsage);
  if (word == "--version") return "purgolix " + std::string(screening::kVersionText) + "\n";
  return std::nullopt;
}

int PrintInformation(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends nothing but the output
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    // Interrupted before a byte went out, so the same rest is offered again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // a closed or full output: the answer is lost, as any output
    // write may take only part of the text; the next call resumes after it.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace purgolix::app
