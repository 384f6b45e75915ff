/*
 * Every run ends in RunPurgolixEntered, which puts the input in a file, forks, waits for the child
 * and then reads its output file. With files instead of pipes, a child that writes much cannot
 * block on an unread pipe. They lie in a scratch directory of their own, apart from the one the
 * binary works in.
 */
#include "support/run_binary.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace purgolix::testing {
namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "purgolix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken rights from the directory, without which its entries could not be
  // removed. The error codes keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchDir::Exists(const std::string& name) const { return fs::exists(path_ / name); }

RunResult RunPurgolix(const fs::path& dir, std::string_view input) {
  return RunPurgolixWith(dir, {}, input);
}

RunResult RunPurgolixWith(const fs::path& dir, const std::vector<std::string>& args,
                          std::string_view input) {
  // The change of directory happens in the child, so the test process stays where it is.
  return RunPurgolixEntered([&dir] { return chdir(dir.c_str()) == 0; }, input, {}, args);
}

RunResult RunPurgolixEntered(const std::function<bool()>& enter, std::string_view input,
                             const std::string& binary, const std::vector<std::string>& args) {
  const std::string program = binary.empty() ? PURGOLIX_BINARY : binary;
  std::vector<char*> argv{const_cast<char*>("purgolix")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ScratchDir io;
  io.Write("stdin", input);
  const fs::path in_path = io.path() / "stdin";
  const fs::path out_path = io.path() / "stdout";
  const pid_t pid = fork();
  if (pid == 0) {
    // Both files are opened before enter, which may change root or user and so put these paths out
    // of reach.
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    setsid();  // no controlling terminal: the run sees no screen at all
    if (!enter()) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.output = io.Read("stdout");
  // Death by SIGSEGV (11) gives 139.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

std::string Banner(const std::string& title) {
  return "\xFE " + title + "\r\n\xFE Copyright (C) 1996 Purgolix Software\r\n\r\n";
}

}  // namespace

std::string RunBannerOutput() { return Banner("Purgolix! Version 1.10"); }

std::string SetupBannerOutput() { return Banner("Purgolix! Version 1.10 -=Internal Config=-"); }

}  // namespace purgolix::testing
