// The line reader on arbitrary bytes, compared with a plain reading of its state table; once
// on its own with a byte source that holds it to the put-back contract, and once through a
// reading channel whose file arrives in blocks of arbitrary sizes, so that a CR, an LF or a
// put-back byte falls on every block boundary.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "io/channels/channel_table.hpp"
#include "io/channels/line_reader.hpp"
#include "io/failure.hpp"
#include "io/memory_pool.hpp"
#include "support/fake_file_system.hpp"

namespace {

using Lines = std::vector<std::string>;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "line reader: %s\n", what);
  std::abort();
}

// ---- The reference: the state table written out as a table ----

enum class State { kPlain, kAfterLf };
enum class Action { kEndLine, kAdd, kDrop };
enum class ByteClass { kCr, kLf, kNul, kOther };

struct Row {
  State state;
  ByteClass byte;
  Action action;
  State next;
};

constexpr Row kTable[] = {
    {State::kPlain, ByteClass::kCr, Action::kEndLine, State::kPlain},
    {State::kPlain, ByteClass::kLf, Action::kAdd, State::kAfterLf},
    {State::kPlain, ByteClass::kNul, Action::kDrop, State::kPlain},
    {State::kPlain, ByteClass::kOther, Action::kAdd, State::kPlain},
    {State::kAfterLf, ByteClass::kLf, Action::kAdd, State::kAfterLf},
    {State::kAfterLf, ByteClass::kCr, Action::kAdd, State::kPlain},
    {State::kAfterLf, ByteClass::kNul, Action::kDrop, State::kPlain},
    {State::kAfterLf, ByteClass::kOther, Action::kAdd, State::kPlain},
};

ByteClass ClassOf(std::uint8_t b) {
  if (b == 0x0D) return ByteClass::kCr;
  if (b == 0x0A) return ByteClass::kLf;
  if (b == 0x00) return ByteClass::kNul;
  return ByteClass::kOther;
}

const Row& Lookup(State state, std::uint8_t b) {
  for (const Row& row : kTable) {
    if (row.state == state && row.byte == ClassOf(b)) return row;
  }
  Fail("table has no row");
}

// Every line of a file, as the end-of-text test and line reading together deliver them:
// the text ends at the first 0x1A; after a CR that ends a line, an LF right behind it is
// consumed.
Lines ReferenceLines(const std::string& file) {
  const std::string text = file.substr(0, file.find('\x1A'));
  Lines lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    State state = State::kPlain;
    while (i < text.size()) {
      const auto b = static_cast<std::uint8_t>(text[i++]);
      const Row& row = Lookup(state, b);
      if (row.action == Action::kEndLine) {
        if (i < text.size() && text[i] == '\n') ++i;
        break;
      }
      if (row.action == Action::kAdd) line.push_back(static_cast<char>(b));
      state = row.next;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// ---- ReadLineFrom on its own ----

// A byte source over a string that fails the run on a put-back the reader may not make:
// only one, and only right after a byte was taken.
class StrictSource final : public purgolix::io::ByteSource {
 public:
  explicit StrictSource(const std::string& bytes) : bytes_(bytes) {}
  std::optional<std::uint8_t> TakeByte() override {
    may_put_back_ = false;
    if (next_ >= bytes_.size() || bytes_[next_] == '\x1A') return std::nullopt;
    may_put_back_ = true;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }
  void PutBack() override {
    if (!may_put_back_) Fail("put back without a byte just taken");
    may_put_back_ = false;
    --next_;
  }

 private:
  const std::string& bytes_;
  std::size_t next_ = 0;
  bool may_put_back_ = false;
};

class StringSink final : public purgolix::io::LineSink {
 public:
  void Add(std::uint8_t byte) override { line.push_back(static_cast<char>(byte)); }
  std::string line;
};

Lines ReadAlone(const std::string& file) {
  StrictSource source(file);
  Lines lines;
  while (const auto first = source.TakeByte()) {
    StringSink sink;
    purgolix::io::ReadLineFrom(*first, source, sink);
    lines.push_back(std::move(sink.line));
  }
  return lines;
}

// ---- Through a reading channel ----

// The lines a channel delivers; stops early (true) when a line outgrows the memory pool.
bool ReadThroughChannel(purgolix::testing::FakeFileSystem& file, Lines& lines) {
  purgolix::io::MemoryPool pool;
  purgolix::io::ChannelTable channels(pool, file);
  channels.OpenChannel("IN.TXT", 1, purgolix::io::ChannelMode::kReading);
  try {
    while (!channels.AtEndOfText(1)) lines.push_back(channels.ReadLine(1).bytes());
  } catch (const purgolix::io::Failure& f) {
    if (f.number() != purgolix::io::failure::kOutOfStringSpace) Fail("unexpected failure");
    return true;
  }
  // Past the end, a read fails and the end test stays true.
  try {
    channels.ReadLine(1);
    Fail("a line was read past the end");
  } catch (const purgolix::io::Failure& f) {
    if (f.number() != purgolix::io::failure::kInputPastEndOfFile) Fail("wrong failure at end");
  }
  if (!channels.AtEndOfText(1)) Fail("end test false after the end");
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<std::size_t> chunks(provider.ConsumeIntegralInRange<std::size_t>(0, 8));
  for (auto& c : chunks) c = provider.ConsumeIntegralInRange<std::size_t>(1, 512);
  const std::string file = provider.ConsumeRemainingBytesAsString();

  const Lines expected = ReferenceLines(file);
  if (ReadAlone(file) != expected) Fail("ReadLineFrom differs from the state table");

  // The file arrives in blocks whose sizes the input chooses.
  purgolix::testing::FakeFileSystem chunked;
  chunked.files["/WORK/IN.TXT"] = file;
  chunked.read_sizes = chunks;
  Lines through_channel;
  const bool stopped = ReadThroughChannel(chunked, through_channel);
  if (chunked.files.at("/WORK/IN.TXT") != file) Fail("a reading channel changed its file");
  if (stopped) {
    const bool prefix =
        through_channel.size() <= expected.size() &&
        std::equal(through_channel.begin(), through_channel.end(), expected.begin());
    if (!prefix) Fail("the channel's lines before running out differ");
  } else if (through_channel != expected) {
    Fail("the channel's lines differ from the state table");
  }
  return 0;
}
