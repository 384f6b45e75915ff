// The signals whose default action ends a process, as the tests send them from outside:
// each must leave nothing behind and the terminal as it was.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace purgolix::testing {

struct NamedSignal {
  int number;
  std::string name;
};

// Those a sanitiser leaves alone (it handles the fault signals itself), one real-time one.
inline std::vector<NamedSignal> EndingSignals() {
  return {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},       {SIGQUIT, "SIGQUIT"},
          {SIGINT, "SIGINT"},   {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
          {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
          {SIGXCPU, "SIGXCPU"}, {SIGIO, "SIGIO"},         {SIGPWR, "SIGPWR"},
          {SIGABRT, "SIGABRT"}, {SIGSYS, "SIGSYS"},       {SIGRTMIN + 2, "SIGRTMIN+2"}};
}

}  // namespace purgolix::testing
