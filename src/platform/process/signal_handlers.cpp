#include "platform/process/signal_handlers.hpp"

#include <cerrno>
#include <cstdlib>

#include "platform/process/exit_cleanup.hpp"
#include "platform/terminal/terminal_restore.hpp"

namespace purgolix::platform {
namespace {

// The signals whose default action ends the process, besides the real-time ones. SIGPIPE
// is left out: it is ignored.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What each ending signal did before the run took it over. A handler found there (a
// sanitiser's, say) gets the signal after the run's own; otherwise its default ends the
// process.
struct sigaction before_run[NSIG];

template <typename Visit>
void ForEachEndingSignal(Visit visit) {
  for (int s : kEndingSignals) visit(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) visit(s);
}

bool IsHandler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 ||
         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  RemovePendingTemporaryFile();
  LeaveRunMode();
  struct sigaction after {};
  if (IsHandler(before_run[signal_number])) {
    after = before_run[signal_number];
  } else {
    after.sa_handler = SIG_DFL;
    sigemptyset(&after.sa_mask);
  }
  sigaction(signal_number, &after, nullptr);
  errno = saved_errno;
  raise(signal_number);  // delivered, with that action, when this handler returns
}

// Takes a signal over with `action` and gives back what it did before. A signal that whoever
// started the run ignores (nohup, a shell's `trap '' TERM`, a job in the background of a
// shell without job control) stays ignored: it neither ends nor stops the run. The caller
// holds every signal back meanwhile, and putting SIG_IGN back discards one that came.
struct sigaction TakeOver(int signal_number, const struct sigaction& action) {
  struct sigaction before {};
  sigaction(signal_number, &action, &before);
  if (before.sa_handler == SIG_IGN) sigaction(signal_number, &before, nullptr);
  return before;
}

void Install(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// A stop: the shell's terminal settings while stopped, the run's again once continued. A
// process group that no shell watches is not stopped at all; then the run goes on at once.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  SuspendRunMode();
  Install(signal_number, SIG_DFL);
  raise(signal_number);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here
  Install(signal_number, OnStop);
  ResumeRunMode();
  errno = saved_errno;
}

void OnContinue(int /*signal_number*/) {
  const int saved_errno = errno;
  ResumeRunMode();
  errno = saved_errno;
}

void RestoreAtExit() { LeaveRunMode(); }

}  // namespace

void AddEndingSignals(sigset_t& set) {
  ForEachEndingSignal([&set](int s) { sigaddset(&set, s); });
}

void IgnoreOutputSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with EFBIG instead
}

void InstallExitHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  ForEachEndingSignal([&action](int s) { before_run[s] = TakeOver(s, action); });
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  TakeOver(SIGTSTP, stop);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // Ignoring CONT never keeps a process stopped, so the run takes its terminal back then too.
  // The call that a stop broke off goes on afterwards, as if there had been no stop.
  Install(SIGCONT, OnContinue, SA_RESTART);
  std::atexit(RestoreAtExit);
}

}  // namespace purgolix::platform
