// The binary in tmux, a terminal of its own kind beside libvterm: what tmux's screen holds
// where plain output reaches the bottom row. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/pty_session.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// One tmux server on a socket of this test's own, gone with the object.
class Tmux {
 public:
  Tmux() : socket_("purgolix-test-" + std::to_string(getpid())) {}
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool Installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }
  std::string Run(const std::string& arguments) const {
    const std::string command =
        "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  std::string Row(int row) const {
    const std::string screen = Run("capture-pane -p -t run");
    std::size_t start = 0;
    for (int r = 1; r < row && start != std::string::npos; ++r) {
      start = screen.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return {};
    return screen.substr(start, screen.find('\n', start) - start);
  }
  // Looks at the screen until `row` reads `text`; the patience guards against a hang.
  bool WaitForRow(int row, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + PtySession::kPatience;
    while (Row(row) != text) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::string socket_;
};

TEST(TmuxTerminal, ABreakOnTheWindowsLastRowPutsTheKeyWaitOnTheBottomRow) {
  if (!Tmux::Installed()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  Tmux tmux;
  tmux.Run("new-session -d -x 80 -y 25 -s run -c " + Quoted(dir.path().string()) + " " +
           Quoted(std::string(PURGOLIX_BINARY) + "; echo shell next; sleep 60"));
  ASSERT_TRUE(tmux.WaitForRow(4, "File To Process:")) << tmux.Run("capture-pane -p -t run");
  for (int i = 0; i < 7; ++i) tmux.Run("send-keys -t run x,y Enter");
  ASSERT_TRUE(tmux.WaitForRow(24, "File To Process:")) << tmux.Run("capture-pane -p -t run");
  tmux.Run("send-keys -t run abc C-c");
  ASSERT_TRUE(tmux.WaitForRow(25, "Hit any key to return to system"))
      << tmux.Run("capture-pane -p -t run");
  EXPECT_EQ(tmux.Row(24), "File To Process: abc*Break*");
  EXPECT_EQ(tmux.Row(23), "Redo from start");
}

}  // namespace
}  // namespace purgolix::testing
