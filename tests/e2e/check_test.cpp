// purgolix --check against the run itself: on many directories the check runs first, then an
// ordinary run (standard input empty, no terminal). The check must change nothing, not even
// for a moment, and its answer must be the run's: the same road, the same failure message,
// the word and the files the run used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fault_fixtures.hpp"
#include "support/run_binary.hpp"

namespace purgolix::testing {
namespace {

namespace fs = std::filesystem;

// The names stand in lower case while the scenes write the files in upper case, so a scene works
// only when a configured name finds its file whatever the case.
const std::string kConfig = "letter.txt\r\nnotice.txt\r\n";
const std::string kLetter = "Hello there\r\nWhat a darn day\r\n";
// Must differ from the letter's text: CheckThenRun takes changed bytes in LETTER.TXT as the proof
// of a replacement.
const std::string kNotice = "withheld\r\n";

void WriteIn(const fs::path& dir, const std::string& name, const std::string& bytes) {
  WriteFile(dir / name, bytes);
}

// A configured directory: each file written unless its text is the one marked absent.
const std::string kAbsent = std::string("\0absent", 7);
void Configure(const fs::path& dir, const std::string& config, const std::string& letter,
               const std::string& list, const std::string& notice = kNotice) {
  // An empty text still writes a file, of no bytes, which is another case than a missing file. The
  // marker is built with its length of 7 because its first byte is NUL: without the length it
  // would be the empty string, and every empty file would count as absent.
  if (config != kAbsent) WriteIn(dir, "PURGOLIX.CFG", config);
  if (letter != kAbsent) WriteIn(dir, "LETTER.TXT", letter);
  if (list != kAbsent) WriteIn(dir, "BADWORDS.CTL", list);
  if (notice != kAbsent) WriteIn(dir, "NOTICE.TXT", notice);
}

// What a run did, read from its output: "replaced", "clean", "setup", or the failure's or
// the fixed message's text.
std::string RunVerdict(const std::string& output) {
  // Tested before the failure marker, so whatever follows the banner, an output that starts the
  // dialogue counts as setup. The check can say no more than "not configured" for it.
  if (output.starts_with(SetupBannerOutput())) return "setup";
  const std::string marker = " in module PURGOLIX at address ";
  if (const auto at = output.find(marker); at != std::string::npos) {
    // The message runs from the last line end before the marker up to the marker: "\r\nDisk full
    // in module PURGOLIX at address ..." gives "failed: Disk full". The address is left out, as
    // the check's line is compared with the message alone.
    const auto start = output.rfind("\r\n", at);
    return "failed: " + output.substr(start + 2, at - start - 2);
  }
  // The text has to reach "Done!", so a replacement that stopped half way is not taken for a
  // finished one.
  if (output.find("Replacing File, Please Wait...Done!\r\n") != std::string::npos) {
    return "replaced";
  }
  if (output.find("No Bad Words Found!\r\n") != std::string::npos) return "clean";
  for (const std::string fixed : {"File Not Found! Try Again...", "Please Create BADWORDS.CTL",
                                  "Config File PURGOLIX.CFG is Corrupt or Invalid!"}) {
    if (output.find(fixed) != std::string::npos) return "fixed: " + fixed;
  }
  // The whole output goes into the verdict, so that it matches none of the known ones and the
  // failed comparison prints what the run wrote.
  return "unknown: " + output;
}

// The same read from the check's first line, with the exit status it must come with.
std::string CheckVerdict(const std::string& output, int& status) {
  // Without a line end, find gives npos and substr takes the whole output.
  const std::string first = output.substr(0, output.find('\n'));
  const auto after = [&](const std::string& prefix) { return first.substr(prefix.size()); };
  // The comma sets the status and then yields the verdict. 1 goes with a word found and 0 with a
  // clean file; the branches below share the 2.
  if (first.starts_with("would replace ")) return status = 1, "replaced";
  if (first.starts_with("clean: ")) return status = 0, "clean";
  status = 2;
  if (first.starts_with("not configured: ")) return "setup";
  if (first.starts_with("would fail: ")) return "failed: " + after("would fail: ");
  // What follows the prefix must be the run's fixed message to the letter: "could not screen:
  // Please Create BADWORDS.CTL" becomes "fixed: Please Create BADWORDS.CTL", which RunVerdict
  // builds from the run's own text.
  if (first.starts_with("could not screen: ")) return "fixed: " + after("could not screen: ");
  return "unknown: " + output;
}

// A regular file's bytes; nothing for anything else (a FIFO would wait for a writer).
std::string BytesOf(const fs::path& path) {
  return fs::is_regular_file(path) ? ReadFile(path) : std::string();
}

// A directory's modification time moves when an entry is created, removed or renamed in it. That
// shows a temporary file that was made and deleted again, which leaves the list of entries as it
// was.
long long DirectoryMtime(const fs::path& dir) {
  struct stat st {};
  stat(dir.c_str(), &st);
  // Whole nanoseconds since the epoch, so that two changes within one second still differ; a
  // present-day value, near 1.8e18, fits the 64 bits.
  return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// One directory to try. RunScenes calls make once, and the check and the run then both work on
// what it set up. The pointer is to void so that a scene can hand back an object of any type; its
// deleter still destroys the right one.
struct Scene {
  std::string name;
  std::function<std::shared_ptr<void>(const fs::path&)> make;  // what it returns lives on
  std::vector<std::string> check_lines;                        // lines the check's answer must hold
};

// Runs the check, then the run, in `dir`, and holds them to each other.
void CheckThenRun(const fs::path& dir, const std::vector<std::string>& check_lines) {
  // The snapshot, the time and the letter's bytes are taken before the check, and compared with
  // the directory before the run starts, since the run may itself change the files.
  const DirSnapshot before(dir);
  const long long mtime = DirectoryMtime(dir);
  const std::string letter = BytesOf(dir / "LETTER.TXT");
  const RunResult check = RunPurgolixWith(dir, {"--check"});
  EXPECT_TRUE(Unchanged(before, dir)) << "the check changed the directory";
  EXPECT_EQ(DirectoryMtime(dir), mtime) << "the check created or removed an entry";
  // The check ends its lines with a bare LF, unlike the run, and CheckVerdict and the search for
  // lines below count on that.
  EXPECT_EQ(check.output.find('\r'), std::string::npos) << check.output;
  for (const std::string& line : check_lines) {
    // The added line end makes the expected text reach the end of its line: "would fail: Bad file
    // name" is not satisfied by "would fail: Bad file name or number". The start is not pinned, so
    // a text may match the tail of a longer line.
    EXPECT_NE(check.output.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n"
                                                                 << check.output;
  }
  const RunResult run = RunPurgolix(dir);
  // The run ends with 0 on every road, failures included, so its verdict can come only from its
  // output.
  EXPECT_EQ(run.exit_status, 0);
  int status = -1;
  const std::string verdict = CheckVerdict(check.output, status);
  // The heart of the comparison: both verdicts are brought to the same wording, so equal strings
  // mean the same road and, on a failure, the same message.
  EXPECT_EQ(verdict, RunVerdict(run.output)) << "check:\n" << check.output;
  EXPECT_EQ(check.exit_status, status) << check.output;
  // Looks only at LETTER.TXT directly in the directory. A scene that keeps its file to process
  // elsewhere reads as empty both times, and so cannot pass here with the verdict "replaced".
  if (verdict == "replaced") {
    EXPECT_NE(BytesOf(dir / "LETTER.TXT"), letter) << "not replaced";
  }
}

void RunScenes(const std::vector<Scene>& scenes) {
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    ScratchDir dir;
    // Declared after the directory, so it is destroyed first: a lock lasts through both the check
    // and the run and is let go before the directory's own cleanup.
    const std::shared_ptr<void> keep = scene.make(dir.path());
    CheckThenRun(dir.path(), scene.check_lines);
  }
}

// For scenes whose files are all they need, with no object to keep alive.
std::shared_ptr<void> Nothing() { return nullptr; }

TEST(Check, AgreesWithTheRunOnEveryRoad) {
  const auto configured = [](std::string config, std::string letter, std::string list,
                             std::string notice = kNotice) {
    // The texts are captured by value: make is called later, from RunScenes, when the parameters
    // of the outer lambda are gone.
    return [=](const fs::path& dir) {
      Configure(dir, config, letter, list, notice);
      return Nothing();
    };
  };
  const std::string replace = "would replace \"letter.txt\" with \"notice.txt\"";
  const std::vector<Scene> scenes{
      {"the first word",
       configured(kConfig, kLetter, "darn\r\nday\r\n"),
       {replace, "word: 1 of BADWORDS.CTL, \"darn\"", "found: line 2, column 8 of \"letter.txt\""}},
      {"the last word, in another case",
       configured(kConfig, kLetter, "cat\r\ndog\r\nTHERE\r\n"),
       {replace, "word: 3 of BADWORDS.CTL, \"THERE\"",
        "found: line 1, column 7 of \"letter.txt\""}},
      {"a word across two lines",
       configured(kConfig, kLetter, "there what\r\n"),
       {replace, "found: line 1, column 7 of \"letter.txt\""}},
      {"a word that begins at the space joining two lines",
       configured(kConfig, kLetter, " What\r\n"),
       {replace, "found: line 1, column 12 of \"letter.txt\""}},
      {"clean",
       configured(kConfig, kLetter, "cat\r\ndog\r\n"),
       {"clean: no word of BADWORDS.CTL occurs in \"letter.txt\"", "words: 2 searched"}},
      {"a blank line in the list",
       configured(kConfig, kLetter, "cat\r\n\r\ndog\r\n"),
       {replace, "word: 2 of BADWORDS.CTL, \"\"", "found: line 1, column 1 of \"letter.txt\"",
        "warning: BADWORDS.CTL line 2 is empty: the empty word is found in every file"}},
      {"a list with bare LF ends is one word",
       configured(kConfig, kLetter, "cat\ndarn\n"),
       {"clean: no word of BADWORDS.CTL occurs in \"letter.txt\"",
        "warning: BADWORDS.CTL line 1 holds a bare LF: only CR LF (or CR) ends a line, so the "
        "words before and after it are one word"}},
      {"a list that begins with a byte-order mark",
       configured(kConfig, kLetter,
                  "\xEF\xBB\xBF"
                  "darn\r\n"),
       {"warning: BADWORDS.CTL begins with a UTF-8 byte-order mark: its bytes are part of the "
        "first word"}},
      {"no configuration",
       configured(kAbsent, kLetter, "darn\r\n"),
       {"not configured: PURGOLIX.CFG is missing or holds no text; a run would start the "
        "setup dialogue"}},
      {"an empty configuration", configured("", kLetter, "darn\r\n"), {}},
      {"a configuration of one line",
       configured("letter.txt\r\n", kLetter, "darn\r\n"),
       {"could not screen: Config File PURGOLIX.CFG is Corrupt or Invalid!"}},
      {"a configuration with bare LF ends",
       configured("letter.txt\nnotice.txt\n", kLetter, "darn\r\n"),
       {"warning: PURGOLIX.CFG holds a bare LF: only CR LF (or CR) ends a line, so its lines "
        "run together"}},
      {"a configuration that begins with a byte-order mark",
       configured("\xEF\xBB\xBF" + kConfig, kLetter, "darn\r\n"),
       {"warning: PURGOLIX.CFG begins with a UTF-8 byte-order mark: its bytes are part of the "
        "first name"}},
      {"an empty name of the file to process",
       configured("\r\nnotice.txt\r\n", kLetter, "darn\r\n"),
       {"would fail: Bad file name or number", "reason: the name is empty"}},
      {"no file to process",
       configured(kConfig, kAbsent, "darn\r\n"),
       {"could not screen: File Not Found! Try Again...", "file: \"letter.txt\""}},
      {"an empty file to process", configured(kConfig, "", "darn\r\n"), {}},
      {"a file to process that ends at its mark",
       configured(kConfig,
                  "\x1A"
                  "darn\r\n",
                  "x\r\n"),
       {}},
      {"no word list",
       configured(kConfig, kLetter, kAbsent),
       {"could not screen: Please Create BADWORDS.CTL"}},
      {"an empty word list", configured(kConfig, kLetter, ""), {}},
      {"a missing replacement file, which the run creates empty",
       configured(kConfig, kLetter, "darn\r\n", kAbsent),
       {replace}},
      {"the replacement file is the file to process",
       configured("letter.txt\r\nLETTER.TXT\r\n", kLetter, "darn\r\n"),
       {}},
      {"a replacement name cut to 8.3, on a hit",
       configured("letter.txt\r\nnotice.text\r\n", kLetter, "darn\r\n"),
       {"would replace \"letter.txt\" with \"notice.text\"",
        "warning: the replacement file \"notice.text\" is not an 8.3 name: a run takes it as "
        "\"NOTICE.TEX\""}},
      {"a replacement name outside the name rules, clean",
       configured("letter.txt\r\nnot*ce.txt\r\n", kLetter, "cat\r\n"),
       {"clean: no word of BADWORDS.CTL occurs in \"letter.txt\"",
        "warning: the replacement file \"not*ce.txt\" is not a name under the DOS rules: "
        "opening it fails with Bad file name"}},
      {"a replacement name outside the name rules, on a hit",
       configured("letter.txt\r\nnot*ce.txt\r\n", kLetter, "darn\r\n"),
       {"would fail: Bad file name"}},
      {"a replacement in a missing directory",
       configured("letter.txt\r\nnodir\\notice.txt\r\n", kLetter, "darn\r\n"),
       {"would fail: Path not found"}},
      {"a directory as the file to process",
       [](const fs::path& dir) {
         // The letter is left out because the directory made next takes its name.
         Configure(dir, kConfig, kAbsent, "darn\r\n");
         fs::create_directory(dir / "LETTER.TXT");
         return Nothing();
       },
       {"would fail: Path/File access error", "reason: is a directory"}},
      {"a FIFO as the file to process",
       [](const fs::path& dir) {
         Configure(dir, kConfig, kAbsent, "darn\r\n");
         // mkfifo fails on a name that exists, so Configure must not have written the letter.
         // BytesOf skips a FIFO, so the test itself does not wait on it.
         mkfifo((dir / "LETTER.TXT").c_str(), 0600);
         return Nothing();
       },
       {"would fail: Device unavailable", "reason: is a FIFO"}},
      {"a FIFO as the replacement file",
       [](const fs::path& dir) {
         Configure(dir, kConfig, kLetter, "darn\r\n", kAbsent);
         mkfifo((dir / "NOTICE.TXT").c_str(), 0600);
         return Nothing();
       },
       {"would fail: Device unavailable", "reason: is a FIFO"}},
      {"a read-only file to process",
       [](const fs::path& dir) {
         Configure(dir, kConfig, kLetter, "darn\r\n");
         // The mode is changed only after the file is written, as an ordinary owner could not
         // write it afterwards.
         chmod((dir / "LETTER.TXT").c_str(), 0444);
         return Nothing();
       },
       {"would fail: Path/File access error",
        "reason: is read-only: its owner has no write permission"}},
      {"a read-only replacement file, which is copied",
       [](const fs::path& dir) {
         Configure(dir, kConfig, kLetter, "darn\r\n");
         // Mode 0444 still lets the file be read, and a replacement needs no more than that from
         // its source.
         chmod((dir / "NOTICE.TXT").c_str(), 0444);
         return Nothing();
       },
       {replace}},
      {"a file to process locked by another program",
       [](const fs::path& dir) -> std::shared_ptr<void> {
         Configure(dir, kConfig, kLetter, "darn\r\n");
         // The returned holder keeps the lock for as long as RunScenes keeps the pointer. This
         // scene takes a flock lock and the next an fcntl lock, two kinds that Linux keeps apart
         // on local files.
         return std::make_shared<LockHolder>(dir / "LETTER.TXT", LockKind::kFlockExclusive);
       },
       {"would fail: Permission denied", "reason: is locked by another program"}},
      {"a replacement file locked by another program",
       [](const fs::path& dir) -> std::shared_ptr<void> {
         Configure(dir, kConfig, kLetter, "darn\r\n");
         return std::make_shared<LockHolder>(dir / "NOTICE.TXT", LockKind::kFcntlWrite);
       },
       {}},
  };
  RunScenes(scenes);
}

// The pool's limits: the scan text near the most that loads, and lists that the search or
// the loader can no longer hold beside it.
TEST(Check, AgreesWithTheRunAtThePoolsLimits) {
  // Rows of 41 bytes while they fit, then 9 bytes for the last line, so the size is only near the
  // one asked for: 19000 gives 463 rows and 18992 bytes, 21000 gives 512 rows and 21001 bytes. The
  // word "end" stands only in that last line.
  const auto text_of = [](std::size_t bytes) {
    std::string text;
    while (text.size() + 41 <= bytes) text += std::string(39, 'a') + "\r\n";
    return text + "the end\r\n";
  };
  // `words` words of `length` bytes and the one that occurs, first or last.
  const auto list_of = [](std::size_t words, std::size_t length, bool hit_first) {
    // No x occurs in the letter, so the filler words take room without being found, and END, in
    // the other case, is the hit. A length of 0 makes blank lines instead, and the empty word is
    // found in any text.
    std::string list;
    for (std::size_t i = 0; i < words; ++i) list += std::string(length, 'x') + "\r\n";
    return hit_first ? "END\r\n" + list : list + "END\r\n";
  };
  struct Limit {
    std::size_t text, words, length;
    // Decides which words are charged: SearchWordList makes room for each word's copies only up to
    // the first hit. With 600 words of 30 bytes and the hit last, the pool runs out in the search;
    // with END in front, only its 3 bytes and the scan text need room.
    bool hit_first;
    std::string step;  // the check's step line, for a failure
  };
  // Each road of a full pool: the scan text too long to load, the list's words or its block
  // finding no room, the search's copies finding none, and a hit found before they are made.
  const std::vector<Limit> limits{
      {19000, 0, 1, false, ""},
      {19000, 2000, 1, false, ""},
      {19000, 2000, 30, false, "step: reading BADWORDS.CTL"},
      {20000, 400, 30, false, ""},
      {20000, 600, 30, false, "step: searching the words of BADWORDS.CTL"},
      {20000, 600, 30, true, ""},
      {20000, 10500, 0, false, "step: reading BADWORDS.CTL"},
      {20300, 10500, 1, false, "step: reading BADWORDS.CTL"},
      {21000, 0, 1, false, "step: reading the file to process \"letter.txt\""},
  };
  std::vector<Scene> scenes;
  for (const Limit& limit : limits) {
    const std::string letter = text_of(limit.text);
    const std::string list = list_of(limit.words, limit.length, limit.hit_first);
    std::vector<std::string> lines;
    // A limit without a step expects no line of its own; it only has to agree with the run.
    if (!limit.step.empty()) lines = {limit.step};
    // The name shows in the trace of a failure, as in "text 20000, 600 words of 30, the hit
    // first".
    scenes.push_back({"text " + std::to_string(limit.text) + ", " + std::to_string(limit.words) +
                          " words of " + std::to_string(limit.length) +
                          (limit.hit_first ? ", the hit first" : ""),
                      [=](const fs::path& dir) {
                        Configure(dir, kConfig, letter, list);
                        return Nothing();
                      },
                      lines});
  }
  // A long configured name takes room in every channel block as well.
  const std::string long_name = "sub\\" + std::string(60, 'd') + "\\letter.txt";
  // The first name is 4 + 60 + 11 = 75 bytes and the second one byte more. No outcome is written
  // down; the check and the run have only to agree.
  scenes.push_back({"a long name beside a full pool",
                    [=](const fs::path& dir) {
                      fs::create_directories(dir / "SUB" / std::string(60, 'D'));
                      // 478 rows and the last line, 19607 bytes: between the sizes of the limits
                      // above.
                      WriteIn(dir / "SUB" / std::string(60, 'D'), "LETTER.TXT", text_of(19600));
                      WriteIn(dir, "PURGOLIX.CFG", long_name + "\r\n" + long_name + "x\r\n");
                      WriteIn(dir, "BADWORDS.CTL", "end\r\n");
                      return Nothing();
                    },
                    {}});
  RunScenes(scenes);
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test's
// body. A refusal in the first block therefore skips the second one too.
#define SKIP_UNLESS_MOUNTED(disk) \
  if (!(disk).refusal().empty()) GTEST_SKIP() << (disk).refusal()

// A disk too full for the copy, and a read-only medium, where the machine allows the mount.
TEST(Check, AgreesWithTheRunOnAFullAndAReadOnlyDisk) {
  {
    SCOPED_TRACE("a full disk");
    TmpfsDir disk("size=256k");
    SKIP_UNLESS_MOUNTED(disk);
    // The replacement is 64 KiB while the letter is 30 bytes, so the copy needs far more room than
    // the file it replaces could give back.
    Configure(disk.path(), kConfig, kLetter, "darn\r\n", std::string(64 << 10, 'n'));
    // Filled only after the scene's own files are written, as they would find no room later.
    disk.FillUp("FILLER");
    CheckThenRun(disk.path(), {"would fail: Disk full"});
  }
  {
    SCOPED_TRACE("a read-only medium");
    TmpfsDir disk("size=256k");
    SKIP_UNLESS_MOUNTED(disk);
    Configure(disk.path(), kConfig, kLetter, "darn\r\n");
    // The files have to be there before the medium turns read-only. A machine that mounts the disk
    // but refuses this step skips the test here.
    if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.refusal();
    CheckThenRun(disk.path(), {"would fail: Permission denied"});
  }
}

// No terminal setting, no key: a check on a closed standard input and output still ends.
TEST(Check, NeedsNoStandardInput) {
  ScratchDir dir;
  Configure(dir.path(), kConfig, kLetter, "darn\r\n");
  const DirSnapshot before(dir.path());
  // The callback enters the directory itself as well as closing standard input; if either fails it
  // returns false.
  const RunResult result =
      RunPurgolixEntered([&] { return close(STDIN_FILENO) == 0 && chdir(dir.path().c_str()) == 0; },
                         {}, {}, {"--check"});
  // 1 is the status for a word found, here "darn". A check that gave up for want of an input would
  // not end with it, since 2 goes with the other outcomes and 0 with a clean file.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(Unchanged(before, dir.path()));
}

}  // namespace
}  // namespace purgolix::testing
