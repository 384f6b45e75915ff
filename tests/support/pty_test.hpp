// The fixture of the tests that run the binary on a pseudo-terminal, in a scratch directory
// of their own, directly or under a shell.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_session.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PtyTest : public ::testing::Test {
 protected:
  // Starts the binary, under `/bin/sh -c shell` (the binary as $0) when `shell` is given;
  // false, with the reason noted, when no pseudo-terminal can be had.
  bool Start(PtyOptions options = {}, const std::string& shell = {}) {
    options.directory = dir_.path();
    std::vector<std::string> argv{PURGOLIX_BINARY};
    if (!shell.empty()) argv = {"/bin/sh", "-c", shell, PURGOLIX_BINARY};
    session_ = PtySession::Start(argv, options, skip_reason_);
    return session_ != nullptr;
  }
  // The terminal's settings are the ones it had before the program.
  bool ShellSettings() const {
    return SameSettings(session_->Settings(), session_->initial_settings());
  }

  ScratchDir dir_;
  std::unique_ptr<PtySession> session_;
  std::string skip_reason_;
};

// Starts the binary with Start(...) of the fixture, or skips the test.
#define START_OR_SKIP(...) \
  if (!Start(__VA_ARGS__)) GTEST_SKIP() << skip_reason_

}  // namespace purgolix::testing
