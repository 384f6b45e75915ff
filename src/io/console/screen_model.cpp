#include "io/console/screen_model.hpp"

#include <algorithm>

#include "io/failure.hpp"

namespace purgolix::io {

std::uint8_t ColourAttribute(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 + blink);
}

bool StartsOnFreshRow(std::size_t length, int column, int columns) {
  if (column == 1 || length == 0) return false;
  return length >= 256 || static_cast<long long>(length) > columns - (column - 1);
}

namespace {

// A screen of blank cells, laid out by doubling copies: a dozen block copies at the start of
// every run where a store per cell would take thousands of steps.
std::vector<platform::Cell> BlankScreen(std::size_t count) {
  std::vector<platform::Cell> cells(count);
  if (count == 0) return cells;
  cells[0] = platform::Cell{0x20, 0x07};
  for (std::size_t done = 1; done < count; done *= 2) {
    std::copy_n(cells.data(), std::min(done, count - done), cells.data() + done);
  }
  return cells;
}

}  // namespace

// Brackets every operation that touches the screen: the start rule's scroll comes first
// (for the console's own operations, not for plain output), and the cells written and the
// cursor's new place are reported at the end.
class ScreenModel::Operation {
 public:
  explicit Operation(ScreenModel& model, bool console_operation = true) : model_(model) {
    if (console_operation) model_.Settle();
  }
  ~Operation() {
    model_.ReportRun();
    model_.ReportCursor();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  ScreenModel& model_;
};

ScreenModel::ScreenModel(int columns, int rows, int cursor_row, int cursor_column,
                         platform::ScreenSink* sink)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 2)),
      row_(std::clamp(cursor_row, 1, rows_)),
      column_(std::clamp(cursor_column, 1, columns_)),
      cells_(BlankScreen(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_))),
      sink_(sink) {
  if (row_ == rows_) {
    row_ = rows_ - 1;
    scroll_pending_ = true;
  }
}

const platform::Cell& ScreenModel::At(int row, int column) const {
  return cells_[CellIndex(row, column)];
}

platform::Cell& ScreenModel::CellAt(int row, int column) { return cells_[CellIndex(row, column)]; }

std::size_t ScreenModel::CellIndex(int row, int column) const {
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column - 1);
}

void ScreenModel::ClearScreen() {
  Operation op(*this);
  BlankRows(1, rows_ - 1);
  BlankRows(rows_, rows_);
  row_ = 1;
  column_ = 1;
}

void ScreenModel::SetColours(std::int64_t foreground, std::int64_t background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    RaiseFailure(failure::kIllegalFunctionCall);
  }
  attribute_ = ColourAttribute(static_cast<int>(foreground), static_cast<int>(background));
}

void ScreenModel::Print(std::string_view bytes) {
  Operation op(*this);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 13 || byte == 10) {
      column_ = 1;
      NextRow();
    } else {
      PutGlyph(byte, false);
    }
  }
}

void ScreenModel::LineEnd() { Print("\r"); }

void ScreenModel::CursorBack() {
  Operation op(*this);
  if (column_ > 1) {
    column_ = std::min(column_ - 1, columns_);
  } else if (row_ > 1) {
    --row_;
    column_ = columns_;
  }
}

void ScreenModel::MoveCursor(int row, int column) {
  Operation op(*this);
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_ + 1);
}

void ScreenModel::WritePlain(std::string_view bytes) {
  Operation op(*this, false);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 13) {
      column_ = 1;
    } else if (byte == 10) {
      NextPlainRow();
    } else {
      if (column_ > columns_) {
        column_ = 1;
        NextPlainRow();
      }
      PutGlyph(byte, true);
    }
  }
}

void ScreenModel::Settle() {
  if (!scroll_pending_) return;
  scroll_pending_ = false;
  ScrollWindow();
}

void ScreenModel::PutGlyph(std::uint8_t byte, bool keep_attribute) {
  if (column_ > columns_) {  // line-full: the glyph goes to the start of the next row
    column_ = 1;
    NextRow();
  }
  platform::Cell& cell = CellAt(row_, column_);
  cell.byte = byte;
  if (!keep_attribute) cell.attribute = attribute_;
  if (run_length_ == 0 || run_row_ != row_ || run_column_ + run_length_ != column_) {
    ReportRun();
    run_row_ = row_;
    run_column_ = column_;
  }
  ++run_length_;
  ++column_;
}

// Down one row; from the window's last row (or the bottom row) the window scrolls instead.
void ScreenModel::NextRow() {
  if (row_ >= rows_ - 1) {
    ScrollWindow();
    row_ = rows_ - 1;
  } else {
    ++row_;
  }
}

// Down one row as plain output goes: the text window does not hold it, so it reaches the
// bottom row, and from there the whole screen scrolls. The new row takes the attribute of
// the cell the cursor stood on.
void ScreenModel::NextPlainRow() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  ReportRun();
  const std::uint8_t attribute = CellAt(row_, std::min(column_, columns_)).attribute;
  const auto row_size = static_cast<std::ptrdiff_t>(columns_);
  std::move(cells_.begin() + row_size, cells_.end(), cells_.begin());
  std::fill(cells_.end() - row_size, cells_.end(), platform::Cell{0x20, attribute});
  if (sink_ != nullptr) sink_->ScreenScrolled(attribute);
}

void ScreenModel::ScrollWindow() {
  ReportRun();
  const auto row_size = static_cast<std::ptrdiff_t>(columns_);
  const auto window_end = cells_.begin() + row_size * (rows_ - 1);
  std::move(cells_.begin() + row_size, window_end, cells_.begin());
  std::fill(window_end - row_size, window_end, platform::Cell{0x20, attribute_});
  if (sink_ != nullptr) sink_->WindowScrolled(attribute_);
}

void ScreenModel::BlankRows(int first, int last) {
  ReportRun();
  // One row blanked cell by cell, the others copied from it as bytes.
  const auto row_size = static_cast<std::ptrdiff_t>(columns_);
  const auto blanked = cells_.begin() + row_size * (first - 1);
  std::fill(blanked, blanked + row_size, platform::Cell{0x20, attribute_});
  for (auto row = blanked + row_size; row != cells_.begin() + row_size * last; row += row_size) {
    std::copy(blanked, blanked + row_size, row);
  }
  if (sink_ != nullptr) sink_->RowsBlanked(first, last, attribute_);
}

void ScreenModel::ReportRun() {
  if (run_length_ == 0) return;
  if (sink_ != nullptr) {
    sink_->CellsWritten(run_row_, run_column_,
                        std::span<const platform::Cell>(&CellAt(run_row_, run_column_),
                                                        static_cast<std::size_t>(run_length_)));
  }
  run_length_ = 0;
}

void ScreenModel::ReportCursor() {
  if (row_ == reported_row_ && column_ == reported_column_) return;
  reported_row_ = row_;
  reported_column_ = column_;
  if (sink_ != nullptr) sink_->CursorMoved(row_, column_);
}

}  // namespace purgolix::io
