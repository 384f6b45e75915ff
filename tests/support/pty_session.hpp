// Runs a program on a pseudo-terminal whose output a real terminal emulator (libvterm)
// reads, so a test can type keys and look at the screen as a user would see it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace purgolix::testing {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::filesystem::path directory = ".";
  // Standard output to this file instead of the terminal (the terminal stays /dev/tty).
  std::optional<std::filesystem::path> stdout_file;
  // Standard input from this file instead of the terminal.
  std::optional<std::filesystem::path> stdin_file;
  std::string locale = "C.UTF-8";
  // Typed before the program starts, under the terminal's first settings (echoed, Enter
  // turned into a line feed), as keys typed while a shell runs something else.
  std::string typed_ahead;
  // Typed at the moment the program asks where the cursor stands, before the terminal
  // answers.
  std::string typed_before_cursor_report;
  // The terminal's answer to that question comes this long after it, as over a slow link.
  std::chrono::milliseconds cursor_report_delay{0};
};

struct ScreenCell {
  std::string glyph;    // UTF-8; " " for an empty cell
  int foreground = -1;  // palette index 0-15; -1 the terminal's default
  int background = -1;
  bool blink = false;
};

class PtySession {
 public:
  // Empty, with `why` set, when no pseudo-terminal can be had here.
  static std::unique_ptr<PtySession> Start(const std::vector<std::string>& argv,
                                           const PtyOptions& options, std::string& why);
  // The same, running `body` in a forked child (its return value is the exit status).
  static std::unique_ptr<PtySession> StartFunction(const std::function<int()>& body,
                                                   const PtyOptions& options, std::string& why);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Shows `vt_bytes` on the terminal as earlier output would have, before anything of the
  // program's is read.
  void Preload(std::string_view vt_bytes);
  void Send(std::string_view bytes);
  void Signal(int signal_number);
  // A new terminal size, as a user's resize of the window: the program gets SIGWINCH.
  void Resize(int rows, int columns);
  // The terminal goes away, as when its window is closed: the master side is closed and the
  // program's session is hung up (SIGHUP). Nothing more can be sent or read after it.
  void HangUp();
  // Reads the output until a process of the program's session sleeps waiting for input
  // (poll): the program has shown what comes before and is now waiting for a key.
  bool WaitUntilWaitingForInput(std::chrono::milliseconds timeout = kPatience);
  // How long a wait for a state lasts before the test gives up: a guard against a program
  // that hangs, long enough for a loaded machine, never a measure of speed.
  static constexpr std::chrono::milliseconds kPatience{20000};
  // Reads the program's output until `done` holds or `timeout` passes; returns `done()`.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kPatience);
  // The exit status (128 + the signal for a signal), or empty if it had not ended in time.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kPatience);
  // The process of the session that runs `executable` (the program under a shell), if any.
  std::optional<pid_t> ProcessRunning(const std::string& executable) const;
  // Reads the output until that process is stopped (a stop signal took effect).
  bool WaitUntilStopped(pid_t pid, std::chrono::milliseconds timeout = kPatience);

  // Rows and columns count from 1.
  std::string RowText(int row) const;  // trailing blanks removed
  std::string ScreenText() const;      // all rows, each ended by '\n'
  ScreenCell Cell(int row, int column) const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // libvterm's VTERM_PROP_CURSORSHAPE_*
  // Every byte the program has written to the terminal so far, as read.
  const std::string& output() const { return output_; }
  // Whether the answer held back for a slow link has gone to the program.
  bool delayed_answer_sent() const { return delayed_answer_sent_; }
  // The terminal's settings now, and as they were before the program started.
  termios Settings() const;
  const termios& initial_settings() const { return initial_settings_; }

 private:
  PtySession(int master, int slave, const PtyOptions& options);
  static std::unique_ptr<PtySession> Open(const PtyOptions& options, std::string& why);
  void Launch(const std::function<void()>& in_child, const PtyOptions& options);
  bool Pump(int timeout_ms);
  void SendDelayedAnswer();
  friend struct PtyCallbacks;

  int master_;  // -1 once hung up
  int slave_;   // kept open: settings can be read, and the terminal outlives the program
  pid_t child_ = -1;
  std::optional<int> status_;
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  termios initial_settings_{};
  std::string typed_before_cursor_report_;
  // The emulator's answers held back for a slow link, and when they go.
  std::chrono::milliseconds answer_delay_{0};
  bool holding_answers_ = false;
  std::string held_answers_;
  std::chrono::steady_clock::time_point answers_due_;
  bool delayed_answer_sent_ = false;
  std::string output_;
};

}  // namespace purgolix::testing
