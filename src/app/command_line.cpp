/*
 * Turns the argument vector into a request with its text, and writes such texts to a descriptor.
 * ReadCommandLine prints nothing itself: main picks the descriptor and the exit status from the
 * request, then passes the text to WriteText.
 */
#include "app/command_line.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "screening/check_report.hpp"
#include "screening/run_driver.hpp"

namespace purgolix::app {
namespace {

using screening::Quoted;

// The statuses promised here are set elsewhere, 0 in Run and 2 for a refusal in main, so a change
// there needs one here.
constexpr std::string_view kUsage =
    "Usage: purgolix\n"
    "       purgolix --check\n"
    "       purgolix --help | --version\n"
    "\n"
    "Screens one text file in the current directory for any word of BADWORDS.CTL and,\n"
    "when one occurs, replaces the file with a copy of a prepared replacement file.\n"
    "The first run asks for the two file names and writes PURGOLIX.CFG; every later\n"
    "run screens once and ends. The exit status of a run is 0 on every road: the\n"
    "outcome is the message printed on standard output.\n"
    "\n"
    "--check tells what a run would do, and changes nothing: no file, no screen, no\n"
    "terminal setting. It prints the outcome in LF lines on standard output, with the\n"
    "word found or the failure and its file, and warnings; it exits 0 when a run would\n"
    "find nothing, 1 when it would replace the file, 2 when it would fail or could not\n"
    "screen. Any other argument is refused with exit status 2.\n"
    "\n"
    "Files, in the current directory, with CR LF line ends (a bare LF does not end a\n"
    "line: a list written with LF alone is one word):\n"
    "  PURGOLIX.CFG  the name of the file to process, then of the replacement file\n"
    "  BADWORDS.CTL  the bad words, one a line\n"
    "\n"
    "See purgolix(1).\n";

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  // Covers an argc of 0 too, before argv[1] is read.
  if (argc <= 1) return {};
  const std::string_view word = argv[1];
  const std::string try_help = "; try 'purgolix --help'\n";
  // The word is judged before the count: "foo --check" is refused for foo, "--help x" for x.
  if (word != "--help" && word != "--version" && word != "--check") {
    return {Request::kRefused, "purgolix: unknown argument " + Quoted(word) + try_help};
  }
  if (argc > 2) {
    // The first word goes in unquoted, being one of the three known ones by now.
    return {Request::kRefused, "purgolix: unexpected argument " + Quoted(argv[2]) + " after " +
                                   std::string(word) + try_help};
  }
  if (word == "--check") return {Request::kCheck, {}};
  if (word == "--help") return {Request::kInformation, std::string(kUsage)};
  return {Request::kInformation, "purgolix " + std::string(screening::kVersionText) + "\n"};
}

void WriteText(int fd, std::string_view text) {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends nothing but the output
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = write(fd, rest.data(), rest.size());
    // A signal came before any byte was written, so the same rest is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;  // a closed or full output: the text is lost, as any output
    // A pipe may take only part: of 100 bytes with 60 taken, the last 40 go round again.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace purgolix::app
