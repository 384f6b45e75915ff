// The key decoder on a stream of key presses as terminals send them, mixed with garbage and
// with the Esc timeout firing between presses. Each press is checked as it goes in: a
// character gives that character; an escape sequence gives at most one key, never a byte of
// itself as a character, and nothing before its last byte; after garbage and a timeout the
// decoder is back at the start and the next press decodes right.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace {

using purgolix::platform::Key;
using purgolix::platform::KeyDecoder;
using purgolix::platform::KeyKind;

constexpr std::uint8_t kEsc = 0x1B;

[[noreturn]] void Fail(const char* what, const std::string& bytes) {
  std::fprintf(stderr, "key decoder: %s\nbytes of the press: ", what);
  for (const char c : bytes) std::fprintf(stderr, "%02X ", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void Expect(bool holds, const char* what, const std::string& bytes) {
  if (!holds) Fail(what, bytes);
}

// Feeds a press byte by byte. An escape sequence (`whole`) may complete only at its last byte:
// any key before it would be a piece of the sequence leaking out.
std::vector<Key> Feed(KeyDecoder& decoder, const std::string& bytes, bool whole) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    decoder.Feed(static_cast<std::uint8_t>(bytes[i]), keys);
    if (whole && i + 1 < bytes.size()) {
      Expect(keys.empty(), "a key before the sequence was complete", bytes);
      Expect(decoder.Pending(), "not waiting inside a sequence", bytes);
    }
  }
  return keys;
}

std::string Run(FuzzedDataProvider& in, std::uint8_t low, std::uint8_t high, std::size_t most) {
  std::string out(in.ConsumeIntegralInRange<std::size_t>(0, most), '\0');
  for (char& c : out) c = static_cast<char>(in.ConsumeIntegralInRange<std::uint8_t>(low, high));
  return out;
}

bool HasByteKey(const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.kind == KeyKind::kByte) return true;
  }
  return false;
}

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (cp & 0x3F));
  return s;
}

void Printable(KeyDecoder& d, FuzzedDataProvider& in) {
  const auto c = in.ConsumeIntegralInRange<std::uint8_t>(0x20, 0x7E);
  const std::string bytes(1, static_cast<char>(c));
  Expect(Feed(d, bytes, false) == std::vector<Key>{Key::Byte(c)}, "a character changed", bytes);
}

void Control(KeyDecoder& d, FuzzedDataProvider& in, bool after_esc) {
  auto c = in.ConsumeIntegralInRange<std::uint8_t>(0x00, 0x20);
  if (c == kEsc) c = 0x7F;
  if (c == 0x20) c = 0x7F;
  const std::uint8_t key = (c == 0x7F || c == 0x08) ? 8 : c;
  std::string bytes;
  std::vector<Key> want;
  if (after_esc) {  // Esc and then a Ctrl key: both keys, the Esc not lost
    bytes += static_cast<char>(kEsc);
    want.push_back(Key::Byte(kEsc));
  }
  bytes += static_cast<char>(c);
  want.push_back(Key::Byte(key));
  Expect(Feed(d, bytes, false) == want, "a control key changed", bytes);
}

void Csi(KeyDecoder& d, FuzzedDataProvider& in) {
  std::string bytes = "\x1B[";
  // Parameter and intermediate bytes in any order (parameters after an intermediate are
  // malformed, but still one sequence). '$' is left out: after a key number it ends rxvt's
  // Shift form.
  std::string body = Run(in, 0x20, 0x3F, 20);
  for (char& c : body) {
    if (c == '$') c = ';';
  }
  auto final_byte = in.ConsumeIntegralInRange<std::uint8_t>(0x40, 0x7E);
  if (body.empty() && final_byte == '[') final_byte = 'A';  // ESC [ [ is the Linux console's
  bytes += body + static_cast<char>(final_byte);
  // ESC [ M alone opens an X10 mouse report: its button and position come as three bytes.
  if (body.empty() && final_byte == 'M') {
    for (int i = 0; i < 3; ++i) {
      bytes += static_cast<char>(in.ConsumeIntegralInRange<std::uint8_t>(0x20, 0xFF));
    }
  }
  const std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.size() <= 1, "one sequence gave several keys", bytes);
  // Keys sent by their character code (CSI code ; mods u, CSI 27 ; mods ; code ~) may be
  // characters; no other sequence is.
  const bool by_code = final_byte == 'u' || final_byte == '~';
  Expect(by_code || !HasByteKey(keys), "a sequence leaked as a character", bytes);
  if (keys.empty()) {
    if (const auto report = d.TakeCursorReport()) {
      Expect(report->row >= 1 && report->column >= 1, "a cursor report below 1", bytes);
      return;
    }
    // Otherwise only a report nobody asked for (mouse, focus) or a key let go gives nothing.
    const bool event =
        std::string_view("IMOmu~").find(static_cast<char>(final_byte)) != std::string_view::npos;
    Expect(event, "a sequence gave nothing and was no report", bytes);
  }
}

void Ss3(KeyDecoder& d, FuzzedDataProvider& in) {
  const auto final_byte = in.ConsumeIntegralInRange<std::uint8_t>(0x40, 0x7E);
  const std::string bytes = "\x1BO" + Run(in, 0x30, 0x3F, 20) + static_cast<char>(final_byte);
  const std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.size() == 1, "an SS3 sequence did not give one key", bytes);
  // The keypad's Enter is the one sequence that stands for a character key.
  if (keys[0].kind == KeyKind::kByte) {
    Expect(keys[0] == Key::Byte(13) && final_byte == 'M', "an SS3 sequence leaked", bytes);
  }
}

void LinuxFunction(KeyDecoder& d, FuzzedDataProvider& in) {
  const auto c = in.ConsumeIntegralInRange<std::uint8_t>(0x20, 0x7E);
  const std::string bytes = "\x1B[[" + std::string(1, static_cast<char>(c));
  const std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.size() == 1, "ESC [ [ x did not give one key", bytes);
  const KeyKind want = (c >= 'A' && c <= 'E') ? KeyKind::kFunction : KeyKind::kUnknown;
  Expect(keys[0].kind == want, "ESC [ [ x gave the wrong kind", bytes);
}

void Alt(KeyDecoder& d, FuzzedDataProvider& in) {
  auto c = in.ConsumeIntegralInRange<std::uint8_t>(0x20, 0x7E);
  if (c == '[' || c == 'O') c = 'o';
  const std::string bytes = "\x1B" + std::string(1, static_cast<char>(c));
  const std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.size() == 1, "ESC x did not give one key", bytes);
  Expect(keys[0].kind == KeyKind::kAlt || keys[0].kind == KeyKind::kUnknown,
         "ESC x leaked as a character", bytes);
}

// A lone Esc, or ESC O with nothing after it, is told from a sequence only by the timeout.
void HeldThenTimeout(KeyDecoder& d, FuzzedDataProvider& in) {
  const bool ss3 = in.ConsumeBool();
  const std::string bytes = ss3 ? "\x1BO" : "\x1B";
  std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.empty() && d.Pending(), "a held Esc came out early", bytes);
  d.TimedOut(keys);
  const Key want = ss3 ? Key{KeyKind::kAlt, 'O'} : Key::Byte(kEsc);
  Expect(keys == std::vector<Key>{want}, "the timeout gave the wrong key", bytes);
}

void Character(KeyDecoder& d, FuzzedDataProvider& in, bool utf8) {
  if (!utf8) {
    const auto b = in.ConsumeIntegralInRange<std::uint8_t>(0x80, 0xFF);
    const std::string bytes(1, static_cast<char>(b));
    Expect(Feed(d, bytes, false) == std::vector<Key>{Key::Byte(b)}, "a byte changed", bytes);
    return;
  }
  auto cp = in.ConsumeIntegralInRange<char32_t>(0x80, 0x10FFFF);
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x25A0;
  const std::string bytes = Utf8(cp);
  const std::vector<Key> keys = Feed(d, bytes, true);
  Expect(keys.size() == 1, "a UTF-8 character did not give one key", bytes);
  Expect(keys[0].kind == KeyKind::kUnknown ||
             (keys[0].kind == KeyKind::kByte && keys[0].value >= 0x80),
         "a UTF-8 character gave a key below 0x80", bytes);
}

// Anything at all, then the timeout: no more keys than bytes, and nothing held after it.
void Garbage(KeyDecoder& d, FuzzedDataProvider& in) {
  const std::string bytes = Run(in, 0x00, 0xFF, 24);
  std::vector<Key> keys = Feed(d, bytes, false);
  d.TimedOut(keys);
  Expect(keys.size() <= bytes.size(), "more keys than bytes", bytes);
  Expect(!d.Pending(), "bytes still held after the timeout", bytes);
  d.TakeCursorReport();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool utf8 = in.ConsumeBool();
  KeyDecoder decoder(utf8);
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 10)) {
      case 0:
        Printable(decoder, in);
        break;
      case 1:
        Control(decoder, in, false);
        break;
      case 2:
        Control(decoder, in, true);
        break;
      case 3:
        Csi(decoder, in);
        break;
      case 4:
        Ss3(decoder, in);
        break;
      case 5:
        LinuxFunction(decoder, in);
        break;
      case 6:
        Alt(decoder, in);
        break;
      case 7:
        HeldThenTimeout(decoder, in);
        break;
      case 8:
        Character(decoder, in, utf8);
        break;
      case 9:
        Garbage(decoder, in);
        break;
      default: {  // the timeout with nothing held gives nothing
        std::vector<Key> keys;
        decoder.TimedOut(keys);
        Expect(keys.empty(), "a timeout at rest gave a key", "");
      }
    }
    Expect(!decoder.Pending(), "bytes held after a whole press", "");
  }
  return 0;
}
