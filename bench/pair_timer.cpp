// Times two commands in turn, A then B, run after run, and prints the wall times, their
// ratio within each pair and each side's peak resident memory: min, median and max over
// the runs. Timing them alternately means that a busy moment of the machine falls on both.
//
//   pair_timer RUNS WARMUP [--prepare-a CMD] [--prepare-b CMD] [--over FACTOR] -- A... -- B...
//
// A command may start with NAME=VALUE words, set in its environment only (as env(1) does).
// A prepare command goes through sh -c before each run of its side and is not timed.
// Output, one line each: "a MIN MEDIAN MAX" (seconds), "b ...", "ratio ...", "rss_a ..."
// and "rss_b ..." (KiB); with --over, "over N": the runs of A that took more than FACTOR
// times the median of B's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Command {
  std::vector<char*> env;   // NAME=VALUE words
  std::vector<char*> argv;  // ends in nullptr
  std::string prepare;
};

struct Sample {
  double seconds;
  long rss_kib;
};

Sample RunOnce(const Command& command) {
  if (!command.prepare.empty() && std::system(command.prepare.c_str()) != 0) {
    std::fprintf(stderr, "pair_timer: prepare failed: %s\n", command.prepare.c_str());
    std::exit(2);
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    for (char* assignment : command.env) putenv(assignment);
    execvp(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "pair_timer: cannot run %s\n", command.argv[0]);
    std::exit(2);
  }
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintSpread(const char* label, std::vector<double> values, const char* format) {
  std::sort(values.begin(), values.end());
  const double median = Median(values);
  std::printf("%s ", label);
  std::printf(format, values.front());
  std::printf(" ");
  std::printf(format, median);
  std::printf(" ");
  std::printf(format, values.back());
  std::printf("\n");
}

// Reads "-- A... -- B..." into the two commands.
bool ParseCommands(int argc, char** argv, int first, Command& a, Command& b) {
  Command* current = nullptr;
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      current = current == nullptr ? &a : &b;
      continue;
    }
    if (current == nullptr) return false;
    const bool assignment = current->argv.empty() && std::strchr(argv[i], '=') != nullptr;
    (assignment ? current->env : current->argv).push_back(argv[i]);
  }
  if (a.argv.empty() || b.argv.empty()) return false;
  a.argv.push_back(nullptr);
  b.argv.push_back(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: pair_timer RUNS WARMUP [--prepare-a CMD] [--prepare-b CMD] "
                 "[--over FACTOR] -- A... -- B...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  Command a;
  Command b;
  int next = 3;
  double over = 0;
  for (; next + 1 < argc && std::strncmp(argv[next], "--", 2) == 0 && argv[next][2] != 0;
       next += 2) {
    if (std::strcmp(argv[next], "--over") == 0) {
      over = std::atof(argv[next + 1]);
    } else if (std::strncmp(argv[next], "--prepare-", 10) == 0) {
      (argv[next][10] == 'a' ? a : b).prepare = argv[next + 1];
    } else {
      std::fprintf(stderr, "pair_timer: unknown option %s\n", argv[next]);
      return 2;
    }
  }
  if (runs < 1 || !ParseCommands(argc, argv, next, a, b)) {
    std::fprintf(stderr, "pair_timer: bad arguments\n");
    return 2;
  }
  for (int i = 0; i < warmup; ++i) {
    RunOnce(a);
    RunOnce(b);
  }
  std::vector<double> wall_a, wall_b, ratio, rss_a, rss_b;
  for (int i = 0; i < runs; ++i) {
    const Sample sa = RunOnce(a);
    const Sample sb = RunOnce(b);
    wall_a.push_back(sa.seconds);
    wall_b.push_back(sb.seconds);
    ratio.push_back(sa.seconds / sb.seconds);
    rss_a.push_back(static_cast<double>(sa.rss_kib));
    rss_b.push_back(static_cast<double>(sb.rss_kib));
  }
  PrintSpread("a", wall_a, "%.6f");
  PrintSpread("b", wall_b, "%.6f");
  PrintSpread("ratio", ratio, "%.3f");
  PrintSpread("rss_a", rss_a, "%.0f");
  PrintSpread("rss_b", rss_b, "%.0f");
  if (over > 0) {
    const double bound = over * Median(wall_b);
    std::printf("over %ld\n", std::count_if(wall_a.begin(), wall_a.end(),
                                            [bound](double s) { return s > bound; }));
  }
  return 0;
}
