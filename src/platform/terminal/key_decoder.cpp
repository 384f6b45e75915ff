// The key sequences of xterm, tmux/screen, rxvt and the Linux console, as tables, and the
// grammar of escape sequences around them (CSI = ESC [, SS3 = ESC O):
//
//   CSI / SS3 <letter>          arrows, Home/End, F1-F4, Shift-Tab; rxvt adds CSI a-d
//                               (Shift-arrows) and SS3 a-d (Ctrl-arrows)
//   CSI 1 ; <modifier> <letter> the same keys with Shift, Alt or Ctrl (SS3 <modifier> <letter>
//                               in older terminals)
//   CSI <n> ~                   Home/Ins/Del/End/PgUp/PgDn and F1-F12 by number
//   CSI <n> ; <modifier> ~      the same with a modifier; rxvt ends with ^ (Ctrl), $ (Shift)
//                               or @ (Ctrl-Shift) instead
//   ESC [ [ A..E                the Linux console's F1-F5 (not CSI grammar)
//   ESC <letter or digit>       Alt with that key
//   CSI <code> ; <modifier> u   a key by its character code (the kitty keyboard protocol,
//                               xterm's formatOtherKeys); the code may carry :<shifted>, the
//                               modifier :<event> (3: the key let go)
//   CSI 27 ; <modifier> ; <code> ~   the same in xterm's modifyOtherKeys
//
// Reports that no key sends are events, not keys: the cursor report CSI row ; column R, the
// mouse in X10 form (CSI M and three bytes), urxvt's (CSI b ; x ; y M) and SGR's
// (CSI < b ; x ; y M or m), focus in and out (CSI I, CSI O).
//
// Any other complete CSI sequence (parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a
// final byte 0x40-0x7E) is one unknown key, so that no part of it reaches an answer as text.

#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/terminal/cp437.hpp"

namespace purgolix::platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr Key kUnknownKey{KeyKind::kUnknown, 0};
constexpr std::size_t kMaxParameterBytes = 16;

constexpr Key Of(KeyKind kind, std::uint8_t value = 0) { return {kind, value}; }
constexpr Key Function(std::uint8_t number) { return {KeyKind::kFunction, number}; }

// The modifier parameter of xterm's sequences, 1 + a bit set.
constexpr int kPlain = 1;
constexpr int kShift = 2;
constexpr int kCtrl = 5;
constexpr int kCtrlShift = 6;
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
// Caps Lock and Num Lock, which the kitty keyboard protocol reports with every key.
constexpr int kLockBits = 64 | 128;

enum Form : std::uint8_t { kCsiForm = 1, kSs3Form = 2, kBothForms = 3 };

struct LetterKey {
  char final_byte;
  std::uint8_t forms;
  Key key;
  int modifier;  // what the letter itself implies (rxvt's Shift- and Ctrl-arrows)
};

constexpr std::array kLetterKeys = {
    LetterKey{'A', kBothForms, Of(KeyKind::kUp), kPlain},
    LetterKey{'B', kBothForms, Of(KeyKind::kDown), kPlain},
    LetterKey{'C', kBothForms, Of(KeyKind::kRight), kPlain},
    LetterKey{'D', kBothForms, Of(KeyKind::kLeft), kPlain},
    LetterKey{'H', kBothForms, Of(KeyKind::kHome), kPlain},
    LetterKey{'F', kBothForms, Of(KeyKind::kEnd), kPlain},
    LetterKey{'P', kBothForms, Function(1), kPlain},
    LetterKey{'Q', kBothForms, Function(2), kPlain},
    LetterKey{'R', kBothForms, Function(3), kPlain},
    LetterKey{'S', kBothForms, Function(4), kPlain},
    LetterKey{'Z', kCsiForm, Of(KeyKind::kShiftTab), kPlain},
    LetterKey{'a', kCsiForm, Of(KeyKind::kUp), kShift},
    LetterKey{'b', kCsiForm, Of(KeyKind::kDown), kShift},
    LetterKey{'c', kCsiForm, Of(KeyKind::kRight), kShift},
    LetterKey{'d', kCsiForm, Of(KeyKind::kLeft), kShift},
    LetterKey{'a', kSs3Form, Of(KeyKind::kUp), kCtrl},
    LetterKey{'b', kSs3Form, Of(KeyKind::kDown), kCtrl},
    LetterKey{'c', kSs3Form, Of(KeyKind::kRight), kCtrl},
    LetterKey{'d', kSs3Form, Of(KeyKind::kLeft), kCtrl},
    LetterKey{'M', kSs3Form, Key::Byte(13), kPlain},  // Enter of a keypad in application mode
};

struct NumberedKey {
  int number;
  Key key;
};

// CSI <n> ~. The numbers 16 and 22 are gaps: F5 to F6 and F10 to F11 skip one.
constexpr std::array kNumberedKeys = {
    NumberedKey{1, Of(KeyKind::kHome)},   NumberedKey{2, Of(KeyKind::kInsert)},
    NumberedKey{3, Of(KeyKind::kDelete)}, NumberedKey{4, Of(KeyKind::kEnd)},
    NumberedKey{5, Of(KeyKind::kPageUp)}, NumberedKey{6, Of(KeyKind::kPageDown)},
    NumberedKey{7, Of(KeyKind::kHome)},   NumberedKey{8, Of(KeyKind::kEnd)},
    NumberedKey{11, Function(1)},         NumberedKey{12, Function(2)},
    NumberedKey{13, Function(3)},         NumberedKey{14, Function(4)},
    NumberedKey{15, Function(5)},         NumberedKey{17, Function(6)},
    NumberedKey{18, Function(7)},         NumberedKey{19, Function(8)},
    NumberedKey{20, Function(9)},         NumberedKey{21, Function(10)},
    NumberedKey{23, Function(11)},        NumberedKey{24, Function(12)},
};

struct NumberedFinal {
  char final_byte;
  int modifier;  // kFromParameter: the second parameter gives it
};
constexpr int kFromParameter = 0;

constexpr std::array kNumberedFinals = {
    NumberedFinal{'~', kFromParameter},
    NumberedFinal{'^', kCtrl},
    NumberedFinal{'$', kShift},
    NumberedFinal{'@', kCtrlShift},
};

struct CtrlVariant {
  KeyKind plain;
  KeyKind ctrl;
};

constexpr std::array kCtrlVariants = {
    CtrlVariant{KeyKind::kLeft, KeyKind::kCtrlLeft},
    CtrlVariant{KeyKind::kRight, KeyKind::kCtrlRight},
    CtrlVariant{KeyKind::kHome, KeyKind::kCtrlHome},
    CtrlVariant{KeyKind::kEnd, KeyKind::kCtrlEnd},
    CtrlVariant{KeyKind::kPageUp, KeyKind::kCtrlPageUp},
    CtrlVariant{KeyKind::kPageDown, KeyKind::kCtrlPageDown},
};

// The well-formed UTF-8 lead bytes, with the range their first continuation byte must fall in.
struct Utf8Lead {
  std::uint8_t first, last;
  int continuations;
  std::uint8_t low, high;
};

constexpr std::array kUtf8Leads = {
    Utf8Lead{0xC2, 0xDF, 1, 0x80, 0xBF}, Utf8Lead{0xE0, 0xE0, 2, 0xA0, 0xBF},
    Utf8Lead{0xE1, 0xEC, 2, 0x80, 0xBF}, Utf8Lead{0xED, 0xED, 2, 0x80, 0x9F},
    Utf8Lead{0xEE, 0xEF, 2, 0x80, 0xBF}, Utf8Lead{0xF0, 0xF0, 3, 0x90, 0xBF},
    Utf8Lead{0xF1, 0xF3, 3, 0x80, 0xBF}, Utf8Lead{0xF4, 0xF4, 3, 0x80, 0x8F},
};

constexpr bool IsParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
constexpr bool IsIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
constexpr bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

struct Parameters {
  std::array<int, 4> value{};  // 0 where a parameter was left out
  std::size_t count = 0;
};

// Plain decimal parameters separated by ';'. Empty for anything else (a private marker such as
// '?', sub-parameters with ':', more than four).
std::optional<Parameters> ParseParameters(std::string_view text) {
  Parameters p;
  if (text.empty()) return p;
  p.count = 1;
  for (const char c : text) {
    if (c == ';') {
      if (p.count == p.value.size()) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.value[p.count - 1];
      v = std::min(v * 10 + (c - '0'), 99999);
    } else {
      return std::nullopt;
    }
  }
  return p;
}

Key CtrlVariantOf(Key plain) {
  for (const CtrlVariant& v : kCtrlVariants) {
    if (v.plain == plain.kind) return Of(v.ctrl);
  }
  return kUnknownKey;
}

// The PC keyboard reports Shift with an editing key as the plain key, and Ctrl with the keys of
// kCtrlVariants as keys of their own. Everything else is a key the answer editor does not know:
// Alt or Meta with any of these keys, Ctrl with the others (Ctrl-Up, Ctrl-Del, ...), any
// modifier with a function key (Shift-F1 is not F1 on the PC).
Key ApplyModifier(Key plain, int modifier) {
  const int bits = modifier <= kPlain ? 0 : (modifier - 1) & ~kLockBits;
  if (bits == 0) return plain;
  if ((bits & ~(kShiftBit | kCtrlBit)) != 0 || plain.kind == KeyKind::kFunction) {
    return kUnknownKey;
  }
  return (bits & kCtrlBit) != 0 ? CtrlVariantOf(plain) : plain;
}

// Parameters in front of a letter: none, the modifier alone (SS3 5 D), or 1 and the modifier.
Key DecodeLetter(Form form, std::uint8_t final_byte, const Parameters& p) {
  const auto* entry = std::find_if(kLetterKeys.begin(), kLetterKeys.end(), [&](const LetterKey& e) {
    return static_cast<std::uint8_t>(e.final_byte) == final_byte && (e.forms & form) != 0;
  });
  if (entry == kLetterKeys.end()) return kUnknownKey;
  if (p.count == 0) return ApplyModifier(entry->key, entry->modifier);
  if (entry->modifier != kPlain || p.count > 2 || (p.count == 2 && p.value[0] > 1)) {
    return kUnknownKey;
  }
  return ApplyModifier(entry->key, p.value[p.count - 1]);
}

const NumberedFinal* FindNumberedFinal(std::uint8_t final_byte) {
  const auto* it =
      std::find_if(kNumberedFinals.begin(), kNumberedFinals.end(), [&](const NumberedFinal& f) {
        return static_cast<std::uint8_t>(f.final_byte) == final_byte;
      });
  return it == kNumberedFinals.end() ? nullptr : it;
}

const NumberedKey* FindNumberedKey(int number) {
  const auto* it = std::find_if(kNumberedKeys.begin(), kNumberedKeys.end(),
                                [&](const NumberedKey& e) { return e.number == number; });
  return it == kNumberedKeys.end() ? nullptr : it;
}

Key DecodeNumbered(const NumberedFinal& final_kind, const Parameters& p) {
  const std::size_t allowed = final_kind.modifier == kFromParameter ? 2 : 1;
  const NumberedKey* entry = p.count == 0 ? nullptr : FindNumberedKey(p.value[0]);
  if (entry == nullptr || p.count > allowed) return kUnknownKey;
  const int modifier = final_kind.modifier == kFromParameter ? p.value[1] : final_kind.modifier;
  return ApplyModifier(entry->key, modifier);
}

// rxvt's Shift form, CSI <n> $, ends at a byte that the grammar counts as an intermediate; it
// is taken as the end only after the number of a key.
std::optional<Key> RxvtShiftKey(std::uint8_t byte, std::string_view parameters) {
  if (byte != '$') return std::nullopt;
  const std::optional<Parameters> p = ParseParameters(parameters);
  if (!p || p->count != 1 || FindNumberedKey(p->value[0]) == nullptr) return std::nullopt;
  return DecodeNumbered(*FindNumberedFinal('$'), *p);
}

Key AltKey(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return Of(KeyKind::kAlt, static_cast<std::uint8_t>(b - 0x20));
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return Of(KeyKind::kAlt, b);
  return kUnknownKey;
}

// A typed character that code page 437 has among its upper 128 bytes. The glyphs of the
// control bytes are not taken back: a typed smiley must not act as Ctrl-A.
Key CharacterKey(char32_t code_point) {
  const std::optional<std::uint8_t> byte = UnicodeToCp437(code_point);
  return byte && *byte >= 0x80 ? Key::Byte(*byte) : kUnknownKey;
}

// A key named by its character code, as CSI ... u and modifyOtherKeys send it.
struct CodedKey {
  int code = 0;
  int shifted = 0;  // the character with Shift, where the terminal says; 0 otherwise
  int modifier = kPlain;
  int event = 1;  // 1 pressed, 2 repeated, 3 let go
};

constexpr int kLetGo = 3;
constexpr int kKeypadEnter = 57414;

// The kitty protocol's codes of keys that only modify or lock: pressing one is no key.
constexpr bool IsModifierCode(int code) {
  return (code >= 57358 && code <= 57360) || (code >= 57441 && code <= 57454);
}

// Up to three ':'-separated numbers, 0 where left out; empty for anything else.
std::optional<std::array<int, 3>> SubValues(std::string_view text) {
  std::array<int, 3> values{};
  std::size_t index = 0;
  for (const char c : text) {
    if (c == ':') {
      if (++index == values.size()) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      values[index] = std::min(values[index] * 10 + (c - '0'), 99999);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

// code[:shifted[:base]] ; modifier[:event] ; text. The text (codes of the characters typed)
// is not needed: the key's own code says it.
std::optional<CodedKey> ParseCodedKey(std::string_view text) {
  std::array<std::string_view, 3> fields{};
  std::size_t count = 0;
  for (;;) {
    const std::size_t end = text.find(';');
    fields[count++] = text.substr(0, end);
    if (end == std::string_view::npos) break;
    if (count == fields.size()) return std::nullopt;
    text.remove_prefix(end + 1);
  }
  const auto key = SubValues(fields[0]);
  const auto modifier = SubValues(fields[1]);
  if (!key || !modifier || !SubValues(fields[2].substr(0, fields[2].find(':')))) {
    return std::nullopt;
  }
  return CodedKey{(*key)[0], (*key)[1], std::max((*modifier)[0], kPlain),
                  (*modifier)[1] == 0 ? 1 : (*modifier)[1]};
}

// A letter with Ctrl is its Ctrl-letter key, as is each of [ \ ] ^ _ (Esc, Ctrl-\, Ctrl-],
// 30 and 31).
std::optional<std::uint8_t> CtrlByte(int code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 1);
  if (code >= 'A' && code <= '_') return static_cast<std::uint8_t>(code - 'A' + 1);
  return std::nullopt;
}

// A character typed without Ctrl or Alt; with Shift only where the terminal names the shifted
// character or the key is a letter.
Key CharacterOfCode(const CodedKey& k, bool shift) {
  int code = k.code;
  if (shift && k.shifted != 0) {
    code = k.shifted;
  } else if (shift && code >= 'a' && code <= 'z') {
    code -= 0x20;
  } else if (shift) {
    return kUnknownKey;
  }
  if (code >= 0x20 && code < 0x7F) return Key::Byte(static_cast<std::uint8_t>(code));
  return code >= 0xA0 ? CharacterKey(static_cast<char32_t>(code)) : kUnknownKey;
}

// The keys the answer editor knows, by code; anything else with these modifiers is unknown.
// Empty for no key at all: a key let go, a modifier key pressed on its own.
std::optional<Key> DecodeCodedKey(const CodedKey& k) {
  if (k.event == kLetGo || IsModifierCode(k.code)) return std::nullopt;
  const int bits = (k.modifier - 1) & ~kLockBits;
  const bool shift = (bits & kShiftBit) != 0;
  const bool alt = (bits & kAltBit) != 0;
  const bool ctrl = (bits & kCtrlBit) != 0;
  if ((bits & ~(kShiftBit | kAltBit | kCtrlBit)) != 0) return kUnknownKey;
  switch (k.code) {
    case '\r':
    case kKeypadEnter:
      if (alt) return kUnknownKey;
      return Key::Byte(ctrl ? 10 : 13);  // Ctrl-Enter is the PC's line feed
    case 0x1B:
      return alt || ctrl ? kUnknownKey : Key::Byte(0x1B);
    case '\t':
      if (alt || ctrl) return kUnknownKey;
      return shift ? Of(KeyKind::kShiftTab) : Key::Byte('\t');
    case 0x7F:
    case 0x08:
      return alt ? kUnknownKey : Key::Byte(8);
    default:
      break;
  }
  if (ctrl && !alt) {
    const std::optional<std::uint8_t> byte = CtrlByte(k.code);
    return byte ? Key::Byte(*byte) : kUnknownKey;
  }
  if (alt && !ctrl && k.code < 0x80) return AltKey(static_cast<std::uint8_t>(k.code));
  if (alt || ctrl) return kUnknownKey;
  return CharacterOfCode(k, shift);
}

// Mouse reports in urxvt's and SGR's forms and the focus reports: complete events.
bool IsEventReport(std::uint8_t final_byte, std::string_view parameters) {
  if (parameters.empty()) return final_byte == 'I' || final_byte == 'O';
  if (parameters.front() == '<') return final_byte == 'M' || final_byte == 'm';
  const std::optional<Parameters> p = ParseParameters(parameters);
  return final_byte == 'M' && p && p->count == 3;
}

// How many digits a row or column of a cursor report may have.
constexpr std::size_t kMostReportDigits = 5;

// The length of the cursor report that starts `bytes`; 0 when they cannot begin one, and
// npos when they end before it does.
std::size_t CursorReportLength(std::string_view bytes) {
  std::size_t at = 0;
  const auto next_is = [&](char c) { return at < bytes.size() && bytes[at] == c; };
  const auto digits = [&] {
    const std::size_t first = at;
    while (at < bytes.size() && at - first <= kMostReportDigits && bytes[at] >= '0' &&
           bytes[at] <= '9') {
      ++at;
    }
    return at - first <= kMostReportDigits;
  };
  if (!next_is('\x1b')) return 0;
  ++at;
  if (at == bytes.size()) return std::string_view::npos;
  if (!next_is('[')) return 0;
  ++at;
  if (!digits()) return 0;
  if (at == bytes.size()) return std::string_view::npos;
  if (!next_is(';')) return 0;
  ++at;
  if (!digits()) return 0;
  if (at == bytes.size()) return std::string_view::npos;
  return next_is('R') ? at + 1 : 0;
}

constexpr int kModifyOtherKeys = 27;
constexpr int kX10MouseBytes = 3;
}  // namespace

std::optional<CursorReportSpan> FindCursorReport(std::string_view bytes) {
  for (std::size_t start = bytes.find('\x1b'); start != std::string_view::npos;
       start = bytes.find('\x1b', start + 1)) {
    const std::size_t length = CursorReportLength(bytes.substr(start));
    if (length == std::string_view::npos) return CursorReportSpan{start, bytes.size() - start};
    if (length > 0) return CursorReportSpan{start, length, true};
  }
  return std::nullopt;
}

KeyDecoder::KeyDecoder(bool utf8_terminal) : utf8_terminal_(utf8_terminal) {}

void KeyDecoder::Feed(std::uint8_t byte, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      return FeedGround(byte, out);
    case State::kEsc:
      return FeedEsc(byte, out);
    case State::kCsi:
      return FeedCsi(byte, out);
    case State::kSs3:
      return FeedSs3(byte, out);
    case State::kLinuxFunction:
      return FeedLinuxFunction(byte, out);
    case State::kUtf8:
      return FeedUtf8(byte, out);
    case State::kX10Mouse:
      return FeedX10Mouse();
  }
}

void KeyDecoder::TimedOut(std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEsc:
      return Finish(Key::Byte(kEsc), out);
    case State::kSs3:
      // ESC O and nothing more was Alt with Shift-O.
      return Finish(parameters_.empty() ? AltKey('O') : kUnknownKey, out);
    default:
      return Finish(kUnknownKey, out);
  }
}

bool KeyDecoder::Pending() const { return state_ != State::kGround; }

std::optional<ScreenPosition> KeyDecoder::TakeCursorReport() {
  return std::exchange(cursor_report_, std::nullopt);
}

void KeyDecoder::FeedGround(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == kEsc) {
    state_ = State::kEsc;
  } else if (byte == 0x7F || byte == 0x08) {
    out.push_back(Key::Byte(8));  // Backspace, whichever the terminal sends
  } else if (byte < 0x80 || !utf8_terminal_) {
    out.push_back(Key::Byte(byte));
  } else {
    StartUtf8(byte, out);
  }
}

// ESC then a control byte, another ESC or a byte above 0x7E: the user pressed Esc and then
// that key, so the Esc is not lost (ESC ESC [ A is Esc and Up, not Alt-Up).
void KeyDecoder::FeedEsc(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (byte >= 0x20 && byte <= 0x7E) {
    Finish(AltKey(byte), out);
  } else {
    Abort(byte, out);
  }
}

void KeyDecoder::FeedCsi(std::uint8_t byte, std::vector<Key>& out) {
  if (byte == '[' && parameters_.empty() && !has_intermediate_) {
    state_ = State::kLinuxFunction;
  } else if (IsParameterByte(byte)) {
    if (has_intermediate_) malformed_ = true;
    HoldParameter(byte);
  } else if (const std::optional<Key> key = RxvtShiftKey(byte, parameters_);
             key && !has_intermediate_ && !malformed_) {
    Finish(*key, out);
  } else if (IsIntermediateByte(byte)) {
    has_intermediate_ = true;
  } else if (IsFinalByte(byte)) {
    CompleteCsi(byte, out);
  } else {
    Abort(byte, out);
  }
}

void KeyDecoder::FeedSs3(std::uint8_t byte, std::vector<Key>& out) {
  if (IsParameterByte(byte)) {
    HoldParameter(byte);
  } else if (IsFinalByte(byte) && !malformed_) {
    const std::optional<Parameters> p = ParseParameters(parameters_);
    Finish(p ? DecodeLetter(kSs3Form, byte, *p) : kUnknownKey, out);
  } else if (IsFinalByte(byte)) {
    Finish(kUnknownKey, out);
  } else {
    Abort(byte, out);
  }
}

void KeyDecoder::FeedLinuxFunction(std::uint8_t byte, std::vector<Key>& out) {
  if (byte >= 'A' && byte <= 'E') {
    Finish(Function(static_cast<std::uint8_t>(byte - 'A' + 1)), out);
  } else if (byte >= 0x20 && byte <= 0x7E) {
    Finish(kUnknownKey, out);
  } else {
    Abort(byte, out);
  }
}

void KeyDecoder::StartUtf8(std::uint8_t lead, std::vector<Key>& out) {
  const auto* entry = std::find_if(kUtf8Leads.begin(), kUtf8Leads.end(), [&](const Utf8Lead& l) {
    return lead >= l.first && lead <= l.last;
  });
  if (entry == kUtf8Leads.end()) return out.push_back(kUnknownKey);
  state_ = State::kUtf8;
  continuations_left_ = entry->continuations;
  code_point_ = lead & (0x7Fu >> (entry->continuations + 1));
  next_low_ = entry->low;
  next_high_ = entry->high;
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::vector<Key>& out) {
  if (byte < next_low_ || byte > next_high_) return Abort(byte, out);
  code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--continuations_left_ == 0) Finish(CharacterKey(code_point_), out);
}

// The three bytes of an X10 mouse report (button, column, row, each 32 more than its value)
// may be any bytes at all.
void KeyDecoder::FeedX10Mouse() {
  if (--mouse_bytes_left_ == 0) Reset();
}

void KeyDecoder::CompleteCsi(std::uint8_t final_byte, std::vector<Key>& out) {
  if (has_intermediate_ || malformed_) return Finish(kUnknownKey, out);
  if (final_byte == 'M' && parameters_.empty()) {
    state_ = State::kX10Mouse;
    mouse_bytes_left_ = kX10MouseBytes;
    return;
  }
  if (IsEventReport(final_byte, parameters_)) return Reset();
  if (final_byte == 'u') {
    const std::optional<CodedKey> coded = ParseCodedKey(parameters_);
    const std::optional<Key> key = coded ? DecodeCodedKey(*coded) : kUnknownKey;
    return key ? Finish(*key, out) : Reset();
  }
  const std::optional<Parameters> p = ParseParameters(parameters_);
  if (!p) return Finish(kUnknownKey, out);
  if (final_byte == '~' && p->count == 3 && p->value[0] == kModifyOtherKeys) {
    const std::optional<Key> key = DecodeCodedKey({p->value[2], 0, std::max(p->value[1], kPlain)});
    return key ? Finish(*key, out) : Reset();
  }
  // Row ; column R is the terminal's answer to ESC [ 6 n. It shadows xterm's Ctrl- and
  // Shift-F3 (CSI 1 ; m R), which would only have been unknown keys anyway.
  if (final_byte == 'R' && p->count == 2) {
    cursor_report_ = ScreenPosition{std::max(p->value[0], 1), std::max(p->value[1], 1)};
    return Reset();
  }
  const NumberedFinal* numbered = FindNumberedFinal(final_byte);
  Finish(numbered ? DecodeNumbered(*numbered, *p) : DecodeLetter(kCsiForm, final_byte, *p), out);
}

void KeyDecoder::HoldParameter(std::uint8_t byte) {
  if (parameters_.size() == kMaxParameterBytes) {
    malformed_ = true;
  } else {
    parameters_.push_back(static_cast<char>(byte));
  }
}

void KeyDecoder::Abort(std::uint8_t byte, std::vector<Key>& out) {
  TimedOut(out);
  Feed(byte, out);
}

void KeyDecoder::Finish(Key key, std::vector<Key>& out) {
  out.push_back(key);
  Reset();
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  parameters_.clear();
  has_intermediate_ = false;
  malformed_ = false;
}

}  // namespace purgolix::platform
