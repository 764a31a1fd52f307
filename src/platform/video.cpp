// The video buffer.
#include "platform/video.hpp"

#include <algorithm>
#include <cstddef>

namespace pellmar::platform {

// Resizes the cell grid and turns 1-based positions into indexes of its row-by-row vector.
void VideoBuffer::Resize(int rows) {
  rows = std::max(rows, 1);
  std::vector<Cell> cells(static_cast<size_t>(rows) * Columns);
  int keep = std::min(rows, Rows);
  std::copy(Cells.begin(), Cells.begin() + static_cast<std::ptrdiff_t>(keep) * Columns,
            cells.begin());
  Cells = std::move(cells);
  if (!Unicode.empty()) Unicode.resize(Cells.size());
  Rows = rows;
  CursorRow = std::min(CursorRow, Rows);
}

Cell& VideoBuffer::At(int row, int column) {
  // With 80 columns, row 1 column 81 gives index 80, the first cell of row 2.
  long index = static_cast<long>(row - 1) * Columns + (column - 1);
  if (row < 1 || column < 1 || index >= static_cast<long>(Cells.size())) {
    // Cleared on each stray access, so the next one starts from a blank cell.
    scratch_ = Cell{};
    return scratch_;
  }
  return Cells[static_cast<size_t>(index)];
}

const Cell& VideoBuffer::At(int row, int column) const {
  return const_cast<VideoBuffer*>(this)->At(row, column);
}

}  // namespace pellmar::platform
