// Text as the viewer lays it out: lines, their cells and, with wrapping, their rows.
//
// A line ends after its LF. So that no operation has to read a whole file that holds no
// line ends (a sparse file of zeros, a dump), a line longer than kPiece bytes is also cut
// at every multiple of kPiece in the file that has no LF in the kPiece bytes before it: a
// line piece is at most 2 x kPiece bytes, and finding the line around any offset reads at
// most that much, forwards or backwards alike.
//
// Cells: valid UTF-8 shows as the characters it encodes (one or two columns; combining
// marks join the character before them); every other byte, and characters that would
// steer the terminal, show as their code page 437 glyph, as Pellmar shows text. A tab
// goes to the next multiple of 8 columns; CR before the LF and the LF itself are not shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxv/pages.hpp"

namespace pellmar::qxv {

constexpr uint64_t kPiece = 8192;
constexpr int kTabWidth = 8;

struct ViewCell {
  uint64_t Offset = 0;  // the first byte of what the cell shows
  uint32_t Length = 0;  // its bytes
  uint32_t TextAt = 0;  // the cell's UTF-8 in LaidLine::Text, when TextLength > 0
  uint16_t TextLength = 0;
  uint8_t Ch = ' ';      // the CP437 byte shown when there is no UTF-8
  bool Covered = false;  // the right half of a two-column character
};

struct LaidLine {
  uint64_t Start = 0, End = 0;  // the line's bytes, the line end included
  int WrapWidth = 0;            // 0: one row for the whole line
  std::vector<ViewCell> Cells;  // column by column (with wrapping, row after row)
  std::string Text;             // the UTF-8 of cells beyond code page 437
  // With wrapping, the index in Cells where each row starts; always at least one row.
  std::vector<size_t> RowStarts;

  size_t RowCount() const { return RowStarts.size(); }
  uint64_t RowOffset(size_t row) const {
    size_t at = RowStarts[row];
    return at < Cells.size() ? Cells[at].Offset : Start;
  }
  size_t RowEndCell(size_t row) const {
    return row + 1 < RowStarts.size() ? RowStarts[row + 1] : Cells.size();
  }
  std::string_view Utf8(const ViewCell& c) const {
    return std::string_view(Text).substr(c.TextAt, c.TextLength);
  }
};

class TextLayout {
 public:
  explicit TextLayout(Pages& pages) : pages_(pages) {}

  // 0: lines are not wrapped; otherwise the row width in columns.
  void SetWrap(int width);
  int Wrap() const { return wrap_; }
  // The file changed size: forgets the lines laid out.
  void Forget() { cache_.clear(); }

  // The start of the line (piece) that holds pos (pos may be the file's size).
  uint64_t LineStartAt(uint64_t pos);
  // The start of the line after the one that starts at start; the size for the last one.
  uint64_t NextLineStart(uint64_t start);
  // The line that starts at start, laid out at the current wrap width.
  const LaidLine& Line(uint64_t start);

  // Rows: a row is a whole line unwrapped, or one row of a wrapped line.
  uint64_t RowStartAt(uint64_t pos);
  // The next row's start; the file's size after the last row.
  uint64_t NextRowStart(uint64_t row);
  uint64_t PrevRowStart(uint64_t row);
  // The start of the last row (0 for an empty file).
  uint64_t LastRowStart();

 private:
  Pages& pages_;
  int wrap_ = 0;
  std::vector<LaidLine> cache_;  // a few lines, the most recent last
};

// Lays out the bytes [start, end) of pages as one line.
void LayOutLine(Pages& pages, uint64_t start, uint64_t end, int wrapWidth, LaidLine& out);

}  // namespace pellmar::qxv
