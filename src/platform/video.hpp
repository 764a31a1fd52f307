// The video buffer: the DOS text screen as cells of a code page 437 character and an
// attribute byte (high nibble background, low nibble foreground, bit 7 blink), plus the
// cursor. Every screen of the program draws into it; a console presents it. Rows and
// columns are 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pellmar::platform {

struct Cell {
  uint8_t Ch = ' ';
  uint8_t Attr = 7;
  bool operator==(const Cell&) const = default;
};

// A cell that shows a character beyond code page 437 (only the companion viewer draws
// them): the UTF-8 of one printable character, with any combining marks after it; or the
// right half of a character two columns wide, which the cell before it shows. It holds
// only while the cell keeps the byte it had when the overlay was drawn (Under; the viewer
// uses 0x00, which shows as a blank): whatever is written into the cell afterwards, a box
// or a message, shows instead, and so does the CP437 byte of a two-column character one
// of whose halves was written over. A change of colour alone (a box's shadow) keeps it.
struct UnicodeCell {
  std::string Utf8;      // empty: the cell shows its CP437 byte
  bool Covered = false;  // the right half of the two-column character to its left
  uint8_t Under = 0;
  bool operator==(const UnicodeCell&) const = default;
};

enum class CursorShape : uint8_t { Line, Block, Half, Hidden };

struct VideoBuffer {
  int Rows = 25;
  int Columns = 80;
  std::vector<Cell> Cells = std::vector<Cell>(25 * 80);
  int CursorRow = 1;
  int CursorColumn = 1;
  CursorShape Shape = CursorShape::Line;
  // Empty for every screen of the program; otherwise one entry per cell (see UnicodeCell),
  // kept the size of Cells by Resize.
  std::vector<UnicodeCell> Unicode;

  // Changes the row count; rows that stay keep their cells, new rows are blank.
  void Resize(int rows);
  bool Inside(int row, int column) const {
    return row >= 1 && row <= Rows && column >= 1 && column <= Columns;
  }
  // Cell at (row, column); positions past the right edge continue on the next row.
  // Out-of-range positions return a scratch cell so that stray writes lose nothing.
  Cell& At(int row, int column);
  const Cell& At(int row, int column) const;

 private:
  Cell scratch_;
};

}  // namespace pellmar::platform
