// The screen model under random sequences of its operations, on screens of random sizes.
// After every operation: the cursor lies within the screen (column C+1 being the line-full
// state); a renderer that follows only what the model reports holds the same cells and
// cursor as the model; the bottom row changes only where a glyph was written on it, the
// screen was cleared or plain output scrolled the whole screen, never by the text window's
// scrolling; and a text that fits in the rest of the row is written there in place.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/console/screen_model.hpp"
#include "io/failure.hpp"
#include "platform/terminal/screen_sink.hpp"

namespace {

using purgolix::io::ScreenModel;
using purgolix::platform::Cell;

// Ends the process by abort, which libFuzzer reports as a crash and keeps the input for. The step
// is the number of the operation under way; 0 stands for the construction of the model and -1 for
// a failure found inside the mirror, which is not told the step.
[[noreturn]] void Fail(const char* what, int step) {
  std::fprintf(stderr, "screen model: %s (operation %d)\n", what, step);
  std::abort();
}

// A renderer's view of the screen, kept only from the model's reports.
class MirrorScreen final : public purgolix::platform::ScreenSink {
 public:
  // The cells start as blanks in attribute 0x07 because CheckAfter compares them with the model
  // after the first operation, whether or not that operation reported anything.
  MirrorScreen(int columns, int rows)
      : columns_(columns),
        rows_(rows),
        cells_(static_cast<std::size_t>(columns * rows), Cell{0x20, 0x07}) {}  // blank

  void CellsWritten(int row, int column, std::span<const Cell> cells) override {
    const auto length = static_cast<int>(cells.size());
    // A run of cells has to stay within one row: on 80 columns, two cells from column 79 end at 80
    // and pass, three would end at 81 and fail. Without the test the copy below would spill into
    // the next row or past the vector.
    if (row < 1 || row > rows_ || column < 1 || column + length - 1 > columns_ || length == 0) {
      Fail("cells reported outside a row", -1);
    }
    std::copy(cells.begin(), cells.end(), &At(row, column));
    if (row == rows_) bottom_written_ = true;
  }
  void WindowScrolled(std::uint8_t attribute) override {
    const auto row_size = static_cast<std::ptrdiff_t>(columns_);
    // The window is every row but the last. With 25 rows of 80, window_end is cell 1920: rows 2 to
    // 24 move up one, row 24 is blanked and row 25 keeps its cells. The bottom flag therefore
    // stays unset here, so a model that changes the bottom row during such a scroll is caught.
    const auto window_end = cells_.begin() + row_size * (rows_ - 1);
    std::move(cells_.begin() + row_size, window_end, cells_.begin());
    std::fill(window_end - row_size, window_end, Cell{0x20, attribute});
  }
  void ScreenScrolled(std::uint8_t attribute) override {
    const auto row_size = static_cast<std::ptrdiff_t>(columns_);
    // Here the bottom row moves up as well and a blank one takes its place, so the flag is set.
    std::move(cells_.begin() + row_size, cells_.end(), cells_.begin());
    std::fill(cells_.end() - row_size, cells_.end(), Cell{0x20, attribute});
    bottom_written_ = true;
  }
  void RowsBlanked(int first, int last, std::uint8_t attribute) override {
    if (first < 1 || last > rows_ || first > last) Fail("rows blanked outside the screen", -1);
    for (int r = first; r <= last; ++r) {
      std::fill_n(&At(r, 1), columns_, Cell{0x20, attribute});
    }
    if (last == rows_) bottom_written_ = true;
  }
  void CursorMoved(int row, int column) override {
    row_ = row;
    column_ = column;
  }

  Cell& At(int row, int column) {
    // Rows and columns count from 1, cells from 0, row after row: on 80 columns, row 2, column 3
    // is cell 82.
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  // Reading the flag also clears it, so it speaks only for the reports since the last call.
  bool TakeBottomWritten() { return std::exchange(bottom_written_, false); }

 private:
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  // Row 0 lies outside the screen and marks that no cursor has been reported yet; CheckAfter
  // relies on it.
  int row_ = 0;
  int column_ = 0;
  bool bottom_written_ = false;
};

std::vector<Cell> BottomRow(const ScreenModel& model) {
  std::vector<Cell> row;
  for (int c = 1; c <= model.columns(); ++c) row.push_back(model.At(model.rows(), c));
  return row;
}

// Holds after any operation, so it knows nothing of which one ran. The cells are compared even
// when nothing was reported: a model that changes a cell silently fails here.
void CheckAfter(const ScreenModel& model, MirrorScreen& mirror, int step) {
  const int row = model.cursor_row();
  const int column = model.cursor_column();
  if (row < 1 || row > model.rows() || column < 1 || column > model.columns() + 1) {
    Fail("cursor outside the screen", step);
  }
  for (int r = 1; r <= model.rows(); ++r) {
    for (int c = 1; c <= model.columns(); ++c) {
      if (!(mirror.At(r, c) == model.At(r, c))) Fail("the renderer's cells differ", step);
    }
  }
  // Before the first operation that touches the screen nothing has been reported.
  const bool reported = mirror.row() != 0;
  if (reported && (mirror.row() != row || mirror.column() != column)) {
    Fail("the renderer's cursor differs", step);
  }
}

std::string SomeBytes(FuzzedDataProvider& in, bool printable) {
  // Up to 300 bytes is more than two full rows of the widest screen, 132 columns, so one text can
  // run over several rows.
  std::string text = in.ConsumeRandomLengthString(300);
  if (printable) {
    for (char& c : text) {
      // Only CR and LF are replaced, one for one, so the length stays; other control bytes remain
      // and are expected to land in cells like any glyph.
      if (c == 13 || c == 10) c = 'x';
    }
  }
  return text;
}

// A text without line ends that fits in the rest of the row goes there, in the attribute.
void PrintFitting(ScreenModel& model, FuzzedDataProvider& in, int step) {
  const int row = model.cursor_row();
  const int column = model.cursor_column();
  // In the line-full state the row has no room left, so there is nothing to test.
  if (column > model.columns()) return;
  std::string text = SomeBytes(in, true);
  // Cuts the text to the room left, cursor column included: at column 78 of 80 that is 3 bytes.
  // The cursor must then end at 81, the line-full state, still on the same row.
  text.resize(
      std::min<std::size_t>(text.size(), static_cast<std::size_t>(model.columns() - column + 1)));
  if (text.empty()) return;
  const std::uint8_t attribute = model.attribute();
  model.Print(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = model.At(row, column + static_cast<int>(i));
    if (cell.byte != static_cast<std::uint8_t>(text[i]) || cell.attribute != attribute) {
      Fail("a fitting text was not written in place", step);
    }
  }
  if (model.cursor_row() != row ||
      model.cursor_column() != column + static_cast<int>(text.size())) {
    Fail("the cursor did not follow a fitting text", step);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int columns = in.ConsumeIntegralInRange<int>(1, 132);
  // Two rows at least, so that the window above the bottom row is never empty.
  const int rows = in.ConsumeIntegralInRange<int>(2, 60);
  const int start_row = in.ConsumeIntegralInRange<int>(1, rows);
  const int start_column = in.ConsumeIntegralInRange<int>(1, columns);
  MirrorScreen mirror(columns, rows);
  ScreenModel model(columns, rows, start_row, start_column, &mirror);
  if (model.columns() != columns || model.rows() != rows) Fail("size not kept", 0);

  for (int step = 1; in.remaining_bytes() > 0 && step <= 400; ++step) {
    // Copied before the operation, to be compared with the row after it.
    const std::vector<Cell> bottom = BottomRow(model);
    switch (in.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:
        model.ClearScreen();
        if (model.cursor_row() != 1 || model.cursor_column() != 1) Fail("clear: cursor", step);
        break;
      case 1: {
        const std::uint8_t before = model.attribute();
        // Both ranges reach past the limits tested below, 0 to 31 and 0 to 15, so that refusals
        // occur too.
        const auto fg = in.ConsumeIntegralInRange<std::int64_t>(-3, 40);
        const auto bg = in.ConsumeIntegralInRange<std::int64_t>(-3, 20);
        try {
          model.SetColours(fg, bg);
          if (fg < 0 || fg > 31 || bg < 0 || bg > 15) Fail("colours out of range taken", step);
        } catch (const purgolix::io::Failure& f) {
          if (f.number() != purgolix::io::failure::kIllegalFunctionCall) Fail("colours", step);
          if (model.attribute() != before) Fail("a refused colour changed the attribute", step);
        }
        break;
      }
      case 2:
        model.Print(SomeBytes(in, false));
        break;
      case 3:
        PrintFitting(model, in, step);
        break;
      case 4:
        model.LineEnd();
        break;
      case 5:
        model.CursorBack();
        break;
      case 6:
        // Positions off the screen are asked for on purpose; whatever the model does with them,
        // CheckAfter requires a cursor within bounds.
        model.MoveCursor(in.ConsumeIntegralInRange<int>(-2, rows + 2),
                         in.ConsumeIntegralInRange<int>(-2, columns + 3));
        break;
      case 7:
        model.WritePlain(SomeBytes(in, false));
        break;
      default: {
        const int before_row = model.cursor_row();
        model.LineEnd();
        // With 25 rows this holds for rows 1 to 23. From row 24, the window's last, or from the
        // bottom row there is no further window row to go down to, so only the column is checked.
        if (before_row < rows - 1 && model.cursor_row() != before_row + 1) {
          Fail("a line end did not go down one row", step);
        }
        if (model.cursor_column() != 1) Fail("a line end did not go to column 1", step);
      }
    }
    CheckAfter(model, mirror, step);
    // The flag is taken first, and so at every step. With the operands swapped, a step that left
    // the row alone would leave the flag set, and it would excuse a wrong change at the next step.
    if (!mirror.TakeBottomWritten() && BottomRow(model) != bottom) {
      Fail("the bottom row changed without being written", step);
    }
  }
  return 0;
}
