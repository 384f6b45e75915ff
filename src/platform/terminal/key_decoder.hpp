// The keyboard's decoder: turns the bytes a terminal sends for each key press into the keys of
// the PC keyboard. It is a pure object; the terminal layer feeds it bytes and tells it when the
// Esc timeout has passed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key.hpp"
#include "platform/terminal/screen_position.hpp"

namespace purgolix::platform {

// How long to wait after a held byte (a lone ESC, a partial sequence) before TimedOut().
inline constexpr int kEscTimeoutMs = 30;

class KeyDecoder {
 public:
  // `utf8_terminal`: the terminal sends characters as UTF-8; otherwise the bytes 0x80-0xFF are
  // code page 437 characters as they are.
  explicit KeyDecoder(bool utf8_terminal);

  // Feeds one byte from the terminal; appends every key completed by it to `out`.
  void Feed(std::uint8_t byte, std::vector<Key>& out);
  // The Esc timeout passed with no further byte: whatever is held becomes keys. A lone ESC is
  // the Esc key, ESC O is Alt-O, any other incomplete sequence one unknown key; its bytes never
  // come out as characters.
  void TimedOut(std::vector<Key>& out);
  // Bytes are held waiting for more.
  bool Pending() const;

  // The last cursor position report (ESC [ row ; column R) that came in, and forgets it. A
  // report is not a key.
  std::optional<ScreenPosition> TakeCursorReport();

 private:
  enum class State : std::uint8_t { kGround, kEsc, kCsi, kSs3, kLinuxFunction, kUtf8, kX10Mouse };

  void FeedGround(std::uint8_t byte, std::vector<Key>& out);
  void FeedEsc(std::uint8_t byte, std::vector<Key>& out);
  void FeedCsi(std::uint8_t byte, std::vector<Key>& out);
  void FeedSs3(std::uint8_t byte, std::vector<Key>& out);
  void FeedLinuxFunction(std::uint8_t byte, std::vector<Key>& out);
  void FeedUtf8(std::uint8_t byte, std::vector<Key>& out);
  void FeedX10Mouse();
  void StartUtf8(std::uint8_t lead, std::vector<Key>& out);
  void CompleteCsi(std::uint8_t final_byte, std::vector<Key>& out);
  void HoldParameter(std::uint8_t byte);
  // A byte that cannot continue the held sequence: the held bytes become a key, then the byte
  // is decoded afresh.
  void Abort(std::uint8_t byte, std::vector<Key>& out);
  void Finish(Key key, std::vector<Key>& out);
  void Reset();

  bool utf8_terminal_;
  State state_ = State::kGround;
  // The parameter bytes of the escape sequence being read; a sequence with more than fit, or
  // with parameters after an intermediate byte, is `malformed_` and ends as an unknown key.
  std::string parameters_;
  bool has_intermediate_ = false;
  bool malformed_ = false;
  // The UTF-8 character being read: its bits so far, the continuation bytes still to come and
  // the range the next one must fall in (well-formed UTF-8 only: no overlong forms, no
  // surrogates, nothing above U+10FFFF).
  char32_t code_point_ = 0;
  int continuations_left_ = 0;
  std::uint8_t next_low_ = 0x80;
  std::uint8_t next_high_ = 0xBF;
  int mouse_bytes_left_ = 0;  // of an X10 mouse report
  std::optional<ScreenPosition> cursor_report_;
};

// Where a cursor report (ESC [ row ; column R) stands among bytes read from the terminal.
struct CursorReportSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  bool complete = false;  // false: the bytes end in what may be the beginning of one
};

// The first complete cursor report in `bytes`, or else the beginning of one at their end.
std::optional<CursorReportSpan> FindCursorReport(std::string_view bytes);

}  // namespace purgolix::platform
