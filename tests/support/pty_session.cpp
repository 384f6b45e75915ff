/*
 * Forks a child onto the slave side of a pseudo-terminal and feeds what it writes to a libvterm
 * screen kept in the test process. No thread works in the background: Pump moves one chunk from
 * the master to the emulator, and the wait methods call it between checks, so the child's output
 * reaches the screen only while a wait runs. Open prepares both ends, then Launch queues the early
 * keys and forks. Keys and the emulator's replies share one write path back to the child. What the
 * child's processes are doing is read from /proc.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace purgolix::testing {

// libvterm's callbacks: the terminal's answers go back to the program, and the cursor's
// visibility and shape are noted.
struct PtyCallbacks {
  // Serves both the emulator's replies and Send. The hold flag is up only while Pump feeds the
  // emulator, so a test's own keys are never held back.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (session->holding_answers_) {
      session->held_answers_.append(bytes, length);
      return;
    }
    // A write may take fewer bytes than offered, so the loop advances by what was accepted. After
    // HangUp the descriptor is -1 and the bytes are dropped.
    while (length > 0 && session->master_ >= 0) {
      const ssize_t n = write(session->master_, bytes, length);
      if (n <= 0) return;
      bytes += n;
      length -= static_cast<std::size_t>(n);
    }
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursor_shape_ = value->number;
    return 1;
  }
};

namespace {

VTermScreenCallbacks MakeScreenCallbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = PtyCallbacks::TermProp;
  return callbacks;
}
// libvterm keeps the pointer it is given, not a copy, so the table must outlive every session.
const VTermScreenCallbacks kScreenCallbacks = MakeScreenCallbacks();

// A direct RGB colour gives -1 as well, the same as the terminal's default.
int PaletteIndex(const VTermColor& colour, bool is_default) {
  if (is_default || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  return colour.indexed.idx;
}

// Each continuation byte carries six bits. U+2500 takes the three-byte branch: 0xE0 | 2, 0x80 |
// 0x14, 0x80 | 0, which is E2 94 80.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The facts of /proc/<pid>/stat after the command name: state, parent, group, session.
struct ProcessFacts {
  char state = '?';
  pid_t session = -1;
};

// Empty when the process has gone, which can happen at any moment between listing it and reading
// it.
std::optional<ProcessFacts> ReadFacts(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name may itself hold spaces and parentheses, so the last ')' is the one that ends
  // it: "42 (a) b) S 1 42 42" leaves " S 1 42 42", state S and session 42.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  ProcessFacts facts;
  pid_t parent = 0;
  pid_t group = 0;
  rest >> facts.state >> parent >> group >> facts.session;
  return facts;
}

// Finds the child and whatever it started, as long as those processes have not moved to a session
// of their own.
std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    const auto facts = ReadFacts(pid);
    if (facts && facts->session == session) members.push_back(pid);
  }
  return members;
}

// Whether the process sleeps in poll, as the program does while it waits for a key.
bool SleepsInPoll(pid_t pid) {
  const auto facts = ReadFacts(pid);
  if (!facts || facts->state != 'S') return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;  // "running"
#ifdef SYS_poll
  // Some architectures have no poll system call, and their C library uses ppoll instead.
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// In the child: the pty's slave becomes the controlling terminal and the standard handles.
void BecomeTerminalProgram(const char* slave_name, const PtyOptions& options) {
  // This must come first: only a session leader without a terminal can take one with TIOCSCTTY. It
  // also makes the session id equal to the child's pid, which the searches by child_ rely on.
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(125);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
  if (slave > STDERR_FILENO) close(slave);
  if (options.stdout_file) {
    const int out = open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(125);
    close(out);
  }
  if (options.stdin_file) {
    const int in = open(options.stdin_file->c_str(), O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(125);
    close(in);
  }
  // The redirection files are opened before this step, so their relative paths start from the
  // test's directory, not from options.directory.
  if (chdir(options.directory.c_str()) != 0) _exit(125);
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", options.locale.c_str(), 1);
  // An ignored signal stays ignored across exec, so the test process's setting would otherwise
  // reach the program.
  signal(SIGPIPE, SIG_DFL);
  const rlimit no_core{0, 0};  // a SIGQUIT test leaves no core file behind
  setrlimit(RLIMIT_CORE, &no_core);
}

}  // namespace

std::unique_ptr<PtySession> PtySession::Open(const PtyOptions& options, std::string& why) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    // The message is built before close, which could change errno.
    why = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return nullptr;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  // Set before the fork, so the program's first size query already gets the requested numbers.
  ioctl(master, TIOCSWINSZ, &size);
  // O_NOCTTY keeps the test process from taking the terminal as its own.
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    why = std::string("pseudo-terminal cannot be opened: ") + std::strerror(errno);
    close(master);
    return nullptr;
  }
  return std::unique_ptr<PtySession>(new PtySession(master, slave, options));
}

// libvterm holds this object's address for its callbacks, so a session must stay where it was
// built; Open hands it out by pointer.
PtySession::PtySession(int master, int slave, const PtyOptions& options)
    : master_(master), slave_(slave), vterm_(vterm_new(options.rows, options.columns)) {
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PtyCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // The reset follows the callbacks, so the properties it reports reach this session.
  vterm_screen_reset(screen_, 1);
  tcgetattr(slave_, &initial_settings_);
}

PtySession::~PtySession() {
  // Once the status is collected the pid may belong to another process, so only an uncollected
  // child is killed. The blocking waitpid then leaves no zombie.
  if (child_ > 0 && !status_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  vterm_free(vterm_);
  close(slave_);
  if (master_ >= 0) close(master_);
}

std::unique_ptr<PtySession> PtySession::Start(const std::vector<std::string>& argv,
                                              const PtyOptions& options, std::string& why) {
  auto session = Open(options, why);
  if (!session) return nullptr;
  session->Launch(
      [&argv] {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // No search of PATH is made: argv must not be empty, and its first element must be a path.
        execv(args[0], args.data());
        _exit(127);
      },
      options);
  return session;
}

std::unique_ptr<PtySession> PtySession::StartFunction(const std::function<int()>& body,
                                                      const PtyOptions& options, std::string& why) {
  auto session = Open(options, why);
  if (!session) return nullptr;
  // _exit skips exit handlers and the flushing of stdio buffers copied from the test process.
  session->Launch([&body] { _exit(body()); }, options);
  return session;
}

void PtySession::Launch(const std::function<void()>& in_child, const PtyOptions& options) {
  const std::string slave_name = ptsname(master_);
  typed_before_cursor_report_ = options.typed_before_cursor_report;
  answer_delay_ = options.cursor_report_delay;
  // Written before the fork, so the terminal handles these keys before the program can change its
  // settings.
  Send(options.typed_ahead);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    close(slave_);
    BecomeTerminalProgram(slave_name.c_str(), options);
    in_child();
    _exit(126);
  }
}

void PtySession::Preload(std::string_view vt_bytes) {
  vterm_input_write(vterm_, vt_bytes.data(), vt_bytes.size());
}

void PtySession::Send(std::string_view bytes) {
  PtyCallbacks::Output(bytes.data(), bytes.size(), this);
}

void PtySession::Signal(int signal_number) {
  if (child_ > 0 && !status_) kill(child_, signal_number);
}

void PtySession::Resize(int rows, int columns) {
  // The emulator and the kernel each keep a size, and both must change. The redraw is read by a
  // later Pump, so it lands on the new grid.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::HangUp() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
}

// Checked only as Pump begins, so an answer leaves at the first Pump at or after its due time. A
// further query before then moves the due time, and both answers go together.
void PtySession::SendDelayedAnswer() {
  if (held_answers_.empty() || std::chrono::steady_clock::now() < answers_due_) return;
  Send(std::exchange(held_answers_, {}));
  delayed_answer_sent_ = true;
}

// True only when bytes were read; a timeout, a failed read and a closed master all give false.
bool PtySession::Pump(int timeout_ms) {
  SendDelayedAnswer();
  if (master_ < 0) {  // nothing comes any more: only the time passes
    poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd watch{master_, POLLIN, 0};
  if (poll(&watch, 1, timeout_ms) <= 0 || (watch.revents & POLLIN) == 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::string_view output(buffer, static_cast<std::size_t>(n));
  if (!typed_before_cursor_report_.empty() && output.find("\x1b[6n") != std::string::npos) {
    // The keys must be written before vterm_input_write below produces the report, so the program
    // reads them ahead of it. With a delay set they still go at once.
    Send(std::exchange(typed_before_cursor_report_, {}));  // the emulator answers below
  }
  output_ += output;
  const bool query = output.find("\x1b[6n") != std::string::npos;
  if (query && answer_delay_.count() > 0) {
    holding_answers_ = true;
    answers_due_ = std::chrono::steady_clock::now() + answer_delay_;
  }
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
  holding_answers_ = false;
  return true;
}

bool PtySession::WaitUntilWaitingForInput(std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        for (pid_t pid : SessionMembers(child_)) {
          if (SleepsInPoll(pid)) return true;
        }
        return false;
      },
      timeout);
}

std::optional<pid_t> PtySession::ProcessRunning(const std::string& executable) const {
  std::error_code ignored;
  // /proc/<pid>/exe gives a resolved path, so links in the wanted one must be resolved too before
  // comparing.
  const auto wanted = std::filesystem::canonical(executable, ignored);
  for (pid_t pid : SessionMembers(child_)) {
    const auto exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored);
    if (!ignored && exe == wanted) return pid;
  }
  return std::nullopt;
}

bool PtySession::WaitUntilStopped(pid_t pid, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        const auto facts = ReadFacts(pid);
        return facts && facts->state == 'T';
      },
      timeout);
}

// The condition is tested before the deadline, so a zero timeout still checks once and a change
// made by the last Pump counts.
bool PtySession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(10);
  }
  return true;
}

// Rows are joined by '\n' with trailing blanks cut, so text that wraps onto the next row matches
// only if the searched text holds the break.
bool PtySession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

std::optional<int> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const bool ended = WaitUntil(
      [&] {
        int status = 0;
        // A child can be collected once only, so the status is kept and later calls return it at
        // once. Exit 3 gives 3; SIGKILL, signal 9, gives 137.
        if (!status_ && waitpid(child_, &status, WNOHANG) == child_) {
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_.has_value();
      },
      timeout);
  // Output may still be queued after the exit. The slave held open here means no end of file
  // arrives, so 50 ms without data ends the draining.
  while (ended && Pump(50)) {
  }
  return status_;
}

ScreenCell PtySession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts from 0, so Cell(1, 1) reads position {0, 0}.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  ScreenCell result;
  result.glyph.clear();
  // A cell holds a base character and its combining marks, ended by a zero unless the array is
  // full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(result.glyph, cell.chars[i]);
  }
  if (result.glyph.empty()) result.glyph.push_back(' ');
  result.foreground = PaletteIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.background = PaletteIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.blink = cell.attrs.blink != 0;
  return result;
}

// The result counts bytes, so an offset in it is not a column once a glyph takes several bytes. A
// blank row gives an empty string.
std::string PtySession::RowText(int row) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string text;
  for (int column = 1; column <= columns; ++column) text += Cell(row, column).glyph;
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string PtySession::ScreenText() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string text;
  for (int row = 1; row <= rows; ++row) text += RowText(row) + "\n";
  return text;
}

int PtySession::cursor_row() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &at);
  return at.row + 1;
}

int PtySession::cursor_column() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &at);
  return at.col + 1;
}

termios PtySession::Settings() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

}  // namespace purgolix::testing
