// Input that is there before the run looks for it: keys typed before the run starts or while
// it asks the terminal where the cursor stands stay, in order, for the dialogue or, when no
// step reads them, for the shell; and a standard input in non-blocking mode is waited for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/pty_test.hpp"

namespace purgolix::testing {
namespace {

// Where the keys are typed.
enum class Typed { kBeforeTheRun, kDuringTheCursorQuery };

std::string Name(Typed typed) {
  return typed == Typed::kBeforeTheRun ? "typed before the run" : "typed during the query";
}

// Whether keys can be put back into a terminal's input here (TIOCSTI): a system may refuse
// it. Keys read during the cursor query then stay with the run and never reach the shell.
bool TerminalTakesKeysBack() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  const char key = 'k';
  const bool taken = slave >= 0 && ioctl(slave, TIOCSTI, &key) == 0;
  if (slave >= 0) close(slave);
  close(master);
  return taken;
}

class TypeAheadTest : public PtyTest {
 protected:
  bool Start(Typed typed, const std::string& keys, PtyOptions options = {},
             const std::string& shell = {}) {
    (typed == Typed::kBeforeTheRun ? options.typed_ahead : options.typed_before_cursor_report) =
        keys;
    return PtyTest::Start(std::move(options), shell);
  }
};

// Enter typed ahead reaches the run as a line feed (the shell's settings turned it into one):
// it is the user's Enter all the same.
TEST_F(TypeAheadTest, KeysTypedAheadAnswerTheDialogueInOrder) {
  for (const Typed typed : {Typed::kBeforeTheRun, Typed::kDuringTheCursorQuery}) {
    SCOPED_TRACE(Name(typed));
    std::filesystem::remove(dir_.path() / "PURGOLIX.CFG");
    START_OR_SKIP(typed, "abc\rdef\r");
    ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
    EXPECT_EQ(session_->RowText(4), "File To Process: abc");
    EXPECT_EQ(session_->RowText(5), "File To Replace With: def");
    EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\ndef\r\n");
  }
}

struct Road {
  std::string name;
  std::string config;
  std::string letter;  // empty: no file to process
  bool output_to_file = false;
};

// A screening run reads no key: the shell after it gets them, on every road.
TEST_F(TypeAheadTest, OnAScreeningRunTheShellGetsTheKeysTypedAhead) {
  const Road roads[] = {
      {"clean", "letter.txt\r\nnotice.txt\r\n", "Hello there\r\n"},
      {"replacing", "letter.txt\r\nnotice.txt\r\n", "darn it\r\n"},
      {"the pause", "letter.txt\r\nnotice.txt\r\n", ""},
      {"corrupt configuration", "letter.txt", "Hello there\r\n"},
      {"output to a file", "letter.txt\r\nnotice.txt\r\n", "Hello there\r\n", true},
  };
  const bool keys_go_back = TerminalTakesKeysBack();
  for (const Typed typed : {Typed::kBeforeTheRun, Typed::kDuringTheCursorQuery}) {
    if (typed == Typed::kDuringTheCursorQuery && !keys_go_back) {
      std::cout << "[  SKIPPED ] keys read during the cursor query: no TIOCSTI here\n";
      continue;
    }
    for (const Road& road : roads) {
      SCOPED_TRACE(Name(typed) + ", " + road.name);
      ScratchDir dir;
      dir_.Write("PURGOLIX.CFG", road.config);
      dir_.Write("BADWORDS.CTL", "darn\r\n");
      dir_.Write("NOTICE.TXT", "Withdrawn.\r\n");
      std::filesystem::remove(dir_.path() / "LETTER.TXT");
      if (!road.letter.empty()) dir_.Write("LETTER.TXT", road.letter);
      PtyOptions options;
      if (road.output_to_file) options.stdout_file = dir.path() / "stdout";
      START_OR_SKIP(typed, "xy\r", options,
                    "\"$0\"; IFS= read -r line; echo \"shell got: $line\" >/dev/tty");
      ASSERT_TRUE(session_->WaitForText("shell got: xy")) << session_->ScreenText();
      EXPECT_EQ(session_->WaitForExit(), 0);
    }
  }
}

// ---- A cursor report that comes after its query timed out ----

struct LateRoad {
  std::string name;
  std::string config;             // empty: the first run's dialogue
  std::vector<std::string> keys;  // each typed once the run waits for a key
  std::string shell_got;          // the bytes of the shell's next line, in hex
};

class LateCursorReportTest : public TypeAheadTest {
 protected:
  // The run on a terminal that answers the cursor query 400 ms late, then the shell's line.
  void Run(const LateRoad& road) {
    std::filesystem::remove(dir_.path() / "PURGOLIX.CFG");
    if (!road.config.empty()) dir_.Write("PURGOLIX.CFG", road.config);
    dir_.Write("LETTER.TXT", "Hello there\r\n");
    dir_.Write("BADWORDS.CTL", "darn\r\n");
    PtyOptions options;
    options.cursor_report_delay = std::chrono::milliseconds(400);
    START_OR_SKIP(Typed::kBeforeTheRun, "", options,
                  "\"$0\"; IFS= read -r line; "
                  "echo \"shell got: [$(printf %s \"$line\" | od -An -tx1 | tr -d ' \\n')]\"");
    ASSERT_TRUE(session_->WaitUntil([&] { return session_->delayed_answer_sent(); }));
    for (const std::string& key : road.keys) {
      ASSERT_TRUE(session_->WaitUntilWaitingForInput()) << session_->ScreenText();
      session_->Send(key);
    }
    ASSERT_TRUE(session_->WaitUntil([&] { return !session_->ProcessRunning(PURGOLIX_BINARY); }));
    session_->Send("xy\r");
    ASSERT_TRUE(session_->WaitForText("shell got: [")) << session_->ScreenText();
    EXPECT_NE(session_->ScreenText().find("shell got: [" + road.shell_got + "]"), std::string::npos)
        << session_->ScreenText();
    EXPECT_EQ(session_->WaitForExit(), 0);
    if (road.config.empty()) {
      EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "abc\r\nd\r\n");
    }
  }
};

// Over a slow link the terminal answers the cursor query when the run has long given up
// waiting and gone on. Wherever the run then is, the report is no key: the pause lasts on and
// ends at the key typed in it, which stays for the shell; the key wait and the dialogue take
// the keys typed; a run that is over before the report comes waits for it. The shell's next
// line never holds it.
TEST_F(LateCursorReportTest, ALateCursorReportIsNoKeyAndNeverReachesTheShell) {
  const LateRoad roads[] = {
      {"a clean run", "letter.txt\r\nnotice.txt\r\n", {}, "7879"},
      {"the pause", "absent.txt\r\nnotice.txt\r\n", {"q"}, "717879"},
      {"the key wait", "NODIR\\X.TXT\r\nnotice.txt\r\n", {"k"}, "7879"},
      {"the dialogue", "", {"abc\r", "d\r"}, "7879"},
  };
  const bool keys_go_back = TerminalTakesKeysBack();
  for (const LateRoad& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.name == "the pause" && !keys_go_back) {
      std::cout << "[  SKIPPED ] a key read with a late report: no TIOCSTI here\n";
      continue;
    }
    Run(road);
    if (IsSkipped()) return;
  }
}

// ---- Standard input in non-blocking mode ----

// Runs the binary with standard input from a pipe in non-blocking mode and no terminal,
// writing each answer only once its prompt has been shown.
RunResult RunAnsweringLate(const std::filesystem::path& dir,
                           const std::vector<std::pair<std::string, std::string>>& dialogue) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(PURGOLIX_BINARY, "purgolix", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  RunResult result;
  std::size_t next = 0;
  char buffer[4096];
  for (;;) {
    if (next < dialogue.size() && result.output.find(dialogue[next].first) != std::string::npos) {
      const std::string& answer = dialogue[next++].second;
      if (write(in[1], answer.data(), answer.size()) < 0) break;
      continue;
    }
    pollfd ready{out[0], POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(PtySession::kPatience.count())) <= 0) break;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(in[1]);
  close(out[0]);
  int status = 0;
  kill(pid, SIGKILL);  // a run that hung past the patience; none otherwise
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

using NonBlockingInput = PtyTest;

TEST_F(NonBlockingInput, APipeWhoseAnswersComeLaterIsWaitedFor) {
  const RunResult r = RunAnsweringLate(
      dir_.path(), {{"File To Process: ", "a.txt\r\n"}, {"File To Replace With: ", "b.txt\r\n"}});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("Thankyou For Trying Purgolix!"), std::string::npos)
      << ::testing::PrintToString(r.output);
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "a.txt\r\nb.txt\r\n");
}

// The terminal itself in non-blocking mode, as a shell may leave it.
TEST_F(NonBlockingInput, ATerminalInNonBlockingModeIsWaitedFor) {
  const bool started = StartFunction([] {
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    execl(PURGOLIX_BINARY, "purgolix", static_cast<char*>(nullptr));
    return 127;
  });
  if (!started) GTEST_SKIP() << skip_reason_;
  ASSERT_TRUE(session_->WaitForText("File To Process:"));
  ASSERT_TRUE(session_->WaitUntilWaitingForInput());
  session_->Send("a.txt\r");
  ASSERT_TRUE(session_->WaitForText("File To Replace With:")) << session_->ScreenText();
  session_->Send("b.txt\r");
  ASSERT_EQ(session_->WaitForExit(), 0) << session_->ScreenText();
  EXPECT_EQ(dir_.Read("PURGOLIX.CFG"), "a.txt\r\nb.txt\r\n");
}

}  // namespace
}  // namespace purgolix::testing
