// The keyboard: a terminal's input bytes decoded into keys, a lone Esc told from the start
// of a sequence by a short timeout. The terminal's cursor reports are taken out on the way;
// keys typed before one stay in the terminal's type-ahead. A report that comes after its
// query timed out is no key either: it is taken wherever the run watches the keyboard, and
// awaited a short while at the end of the run, so that the shell never reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/key.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/terminal/screen_position.hpp"

namespace purgolix::platform {

class Keyboard final : public Keys {
 public:
  // `utf8`: the terminal sends characters as UTF-8.
  Keyboard(int fd, bool utf8) : fd_(fd), decoder_(utf8) {}

  // Waits up to `timeout_ms` for a byte from the terminal, without reading it.
  bool WaitForInput(int timeout_ms) const;
  // Once the run's terminal mode is in force: notes the bytes typed before it, under the
  // shell's mode (a line feed among them is the user's Enter where that mode turned Enter
  // into one). Whether any are waiting.
  bool TakeOver();
  // Blocks for the next key; empty when the terminal is gone.
  std::optional<Key> ReadKey() override;
  // Whether a key can be had now without waiting.
  bool KeyWaiting() override;
  void FlushTypeAhead() override;
  // The cursor report the terminal sends back to ESC [ 6 n, within `timeout_ms`; asked once,
  // before any key is read. Keys that come before it are put back into the terminal's
  // type-ahead, in order, where the terminal allows it, and are otherwise kept for ReadKey.
  std::optional<ScreenPosition> AwaitCursorReport(int timeout_ms) override;

  // While a query's report is outstanding: reads what the terminal holds and what comes
  // within `wait_ms` (and a moment more for the rest of a report that has begun), drops a
  // report among it and puts the rest back, in order. Whether a report was dropped.
  bool TakeLateCursorReport(int wait_ms);
  // At the end of the run: the outstanding report is awaited until kLateReportMs after its
  // query, and dropped.
  void AwaitLateCursorReport();
  // Bytes typed and not yet read: in the terminal's input, or held here.
  std::size_t Unread() const;

  // How long after its query a cursor report may still come: over a slow link (a round
  // trip of a few hundred milliseconds) well past the query's own timeout. A terminal that
  // never answers costs the run no more than this in all; a report later still is taken as
  // any key sequence (it is no key to the answer editor either way).
  static constexpr int kLateReportMs = 800;

 private:
  bool ReadByte(int timeout_ms);
  bool ReadFromTerminal(int timeout_ms, std::uint8_t& byte);
  void Feed(std::uint8_t byte);
  void PutBack(const std::string& bytes);

  int fd_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  // Bytes read before the cursor report that the terminal would not take back.
  std::deque<std::uint8_t> held_;
  std::size_t typed_before_run_ = 0;  // still to be read
  bool line_feed_is_enter_ = false;
  // The cursor report that came last, and whether the query's report is still to come.
  std::optional<ScreenPosition> report_;
  bool report_outstanding_ = false;
  long long query_ms_ = 0;  // when the query went out, on the monotonic clock
};

}  // namespace purgolix::platform
