// The renderer: video buffer differences to terminal bytes.
#include "platform/renderer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.hpp"

namespace pellmar::platform {

namespace {

// DOS colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
int Ansi(int c) { return (c & 2) | ((c & 1) << 2) | ((c & 4) >> 2); }

void AppendNumber(std::string& out, int n) {
  char buf[16];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out.append(buf, static_cast<size_t>(len));
}

void AppendParam(std::string& params, int n) {
  if (!params.empty()) params += ';';
  AppendNumber(params, n);
}

int ForegroundParam(uint8_t attr) {
  int fg = attr & 0x0F;
  return (fg & 8 ? 90 : 30) + Ansi(fg & 7);
}

int BackgroundParam(uint8_t attr) { return 40 + Ansi((attr >> 4) & 7); }

// The same colour on both sides (grey on grey too) shows nothing on a monochrome
// screen; such cells go out as blanks, since not every terminal knows concealed text.
// Bright white on grey is readable and stays.
bool MonochromeInvisible(uint8_t attr) {
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  return fg == bg && !(bg == 7 && (attr & 0x08));
}

std::string MonochromeSgr(uint8_t attr) {
  // As a monochrome adapter shows them: bright foreground is bold, foreground 1 on
  // black is underlined, light background with dark foreground is reverse video.
  std::string params = "0";
  if (MonochromeInvisible(attr)) return params;
  int fg = attr & 7, bg = (attr >> 4) & 7;
  if (attr & 0x08) AppendParam(params, 1);
  if (fg == 1 && bg == 0) AppendParam(params, 4);
  if (bg == 7 && fg != 7) AppendParam(params, 7);
  if (attr & 0x80) AppendParam(params, 5);
  return params;
}

// The black-and-white mode (colour switched off): every colour is shown as the grey of
// its brightness (black, dark grey, grey, white), as a monitor without colour shows
// it. Two different colours that come out as one grey are told apart again, so that no
// text vanishes that was readable in colour; one colour on both sides stays invisible.
std::string GreySgr(uint8_t attr) {
  static constexpr int FgLevel[16] = {0, 1, 2, 2, 1, 1, 2, 2, 1, 2, 3, 3, 2, 3, 3, 3};
  static constexpr int BgLevel[8] = {0, 1, 2, 2, 1, 1, 2, 2};
  static constexpr int FgParam[4] = {30, 90, 37, 97};
  static constexpr int BgParam[4] = {40, 100, 47, 107};
  const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  int f = FgLevel[fg];
  const int b = BgLevel[bg];
  if (f == b && fg != bg) f = b <= 1 ? 3 : 0;
  std::string params = "0";
  AppendParam(params, FgParam[f]);
  AppendParam(params, BgParam[b]);
  if (attr & 0x80) AppendParam(params, 5);
  return params;
}

// One relative step of n cells (n > 0) in the direction of final (A, B, C or D).
void AppendStep(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n > 1) AppendNumber(out, n);
  out += final;
}

// The shortest way from where the cursor is to (row, column): the absolute position,
// or steps up or down and sideways from a known position (a cell or two back as
// backspaces). fromRow 0 means the position is not known (a wrap pending).
void MoveTo(std::string& out, int row, int column, int fromRow, int fromColumn) {
  std::string absolute = "\x1b[";
  if (row == 1 && column == 1) {
    absolute += 'H';
  } else {
    AppendNumber(absolute, row);
    if (column != 1) {
      absolute += ';';
      AppendNumber(absolute, column);
    }
    absolute += 'H';
  }
  if (fromRow < 1 || fromColumn < 1) {
    out += absolute;
    return;
  }
  std::string relative;
  if (row != fromRow) AppendStep(relative, std::abs(row - fromRow), row > fromRow ? 'B' : 'A');
  if (column > fromColumn) {
    AppendStep(relative, column - fromColumn, 'C');
  } else if (column < fromColumn) {
    int back = fromColumn - column;
    if (back <= 3) {
      relative.append(static_cast<size_t>(back), '\b');
    } else {
      AppendStep(relative, back, 'D');
    }
  }
  out += relative.size() < absolute.size() ? relative : absolute;
}

// The length of MoveTo's bytes.
size_t MoveLength(int row, int column, int fromRow, int fromColumn) {
  std::string probe;
  MoveTo(probe, row, column, fromRow, fromColumn);
  return probe.size();
}

// The text of an overlay cell as sent: one printable character and its combining marks;
// anything that could steer the terminal (controls, malformed bytes) goes out as "?".
bool AppendPrintableUtf8(std::string& out, std::string_view utf8) {
  std::string_view rest = utf8;
  while (!rest.empty()) {
    char32_t cp = 0;
    size_t length = 0;
    if (DecodeUtf8(rest, cp, length) != Utf8Status::Ok || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      out += '?';
      return false;
    }
    rest.remove_prefix(length);
  }
  out += utf8;
  return true;
}

}  // namespace

void Renderer::Invalidate() { valid_ = false; }

void Renderer::SetMonochrome(bool on) {
  if (monochrome_ != on) valid_ = false;
  monochrome_ = on;
}

void Renderer::SetGreys(bool on) {
  if (greys_ != on) valid_ = false;
  greys_ = on;
}

std::string Renderer::GreyAttributeSgr(uint8_t attr) { return GreySgr(attr); }

std::string Renderer::AttributeSgr(uint8_t attr, bool monochrome) {
  if (monochrome) return MonochromeSgr(attr);
  std::string params = "0";
  AppendParam(params, ForegroundParam(attr));
  AppendParam(params, BackgroundParam(attr));
  if (attr & 0x80) AppendParam(params, 5);
  return params;
}

int Renderer::ShapeCode(CursorShape shape) {
  switch (shape) {
    case CursorShape::Line:
      return 4;
    case CursorShape::Block:
    case CursorShape::Half:
      return 2;
    case CursorShape::Hidden:
      return 0;
  }
  return 0;
}

std::string Renderer::ShapeSequence(CursorShape shape) const {
  if (linuxCursor_) {
    // The Linux console's own cursor sizes: 2 underline, 4 lower half, 6 full block.
    int size = shape == CursorShape::Line ? 2 : shape == CursorShape::Half ? 4 : 6;
    return "\x1b[?" + std::to_string(size) + "c";
  }
  return "\x1b[" + std::to_string(ShapeCode(shape)) + " q";
}

size_t Renderer::BytesFor(const VideoBuffer& video) const {
  Renderer probe = *this;
  std::string sink;
  return probe.Render(video, sink);
}

// A band of whole rows that moved up or down by one row since the last frame (a text
// scrolled by one line) is moved on the terminal too: a scroll region over the band, one
// index or reverse index, and the region reset. Only the row scrolled in is then written.
void Renderer::ScrollIfShifted(const VideoBuffer& video, std::string& out,
                               std::vector<char>& force) {
  const int rows = rows_, columns = columns_;
  auto shownRow = [&](int row) { return shown_.begin() + static_cast<long>(row - 1) * columns; };
  auto same = [&](int videoRow, int shownAt) {
    auto v = video.Cells.begin() + static_cast<long>(videoRow - 1) * columns;
    return std::equal(v, v + columns, shownRow(shownAt));
  };
  // The longest run of rows that each show what the row below (up) or above (down)
  // showed, with at least two of them changed.
  int bestFirst = 0, bestLast = -1, bestDir = 0;
  for (int dir : {1, -1}) {
    int first = 0, changed = 0;
    for (int r = 1; r <= rows + 1; ++r) {
      int from = r + dir;
      bool shifted = r <= rows && from >= 1 && from <= rows && same(r, from);
      if (shifted) {
        if (first == 0) first = r, changed = 0;
        if (!same(r, r)) ++changed;
        continue;
      }
      if (first != 0 && changed >= 2 && r - first > bestLast - bestFirst + 1) {
        bestFirst = first;
        bestLast = r - 1;
        bestDir = dir;
      }
      first = 0;
    }
  }
  if (bestDir == 0) return;
  // The band: the run and the row that scrolls in below (up) or above (down) it.
  int a = bestDir > 0 ? bestFirst : bestFirst - 1;
  int b = bestDir > 0 ? bestLast + 1 : bestLast;
  out += "\x1b[" + std::to_string(a) + ";" + std::to_string(b) + "r";
  if (bestDir > 0) {
    out += "\x1b[" + std::to_string(b) +
           ";1H\x1b"
           "D";
    std::copy(shownRow(a + 1), shownRow(b + 1), shownRow(a));
    force[static_cast<size_t>(b - 1)] = 1;
  } else {
    out += "\x1b[" + std::to_string(a) + ";1H\x1bM";
    std::copy_backward(shownRow(a), shownRow(b), shownRow(b + 1));
    force[static_cast<size_t>(a - 1)] = 1;
  }
  out += "\x1b[r";  // the region reset homes the cursor
  cursorRow_ = cursorColumn_ = 1;
}

void Renderer::SetAttr(uint8_t attr, std::string& out) {
  if (sgr_ == attr) return;
  out += "\x1b[";
  if (greys_ && !monochrome_) {
    out += GreySgr(attr);
  } else if (sgr_ < 0 || monochrome_) {
    out += AttributeSgr(attr, monochrome_);
  } else {
    std::string params;
    auto old = static_cast<uint8_t>(sgr_);
    if ((old & 0x0F) != (attr & 0x0F)) AppendParam(params, ForegroundParam(attr));
    if ((old & 0x70) != (attr & 0x70)) AppendParam(params, BackgroundParam(attr));
    if ((old & 0x80) != (attr & 0x80)) AppendParam(params, attr & 0x80 ? 5 : 25);
    out += params;
  }
  out += 'm';
  sgr_ = attr;
}

bool Renderer::FillGap(const VideoBuffer& video, int row, int& column, std::string& out) {
  // A move costs at most about eight bytes and every cell at least one.
  constexpr int kLookAhead = 8;
  const size_t base = static_cast<size_t>(row - 1) * columns_;
  const size_t count = std::min(shown_.size(), video.Cells.size());
  size_t bytes = 0;
  for (int c = column; c <= columns_ && c < column + kLookAhead; ++c) {
    const size_t i = base + static_cast<size_t>(c - 1);
    if (i >= count) return false;
    const Cell& cell = video.Cells[i];
    if (!(shown_[i] == cell)) {
      if (c == column || bytes > MoveLength(row, c, row, column)) return false;
      for (int g = column; g < c; ++g) {
        const Cell& same = video.Cells[base + static_cast<size_t>(g - 1)];
        out += monochrome_ && MonochromeInvisible(same.Attr) ? std::string_view(" ")
                                                             : Cp437GlyphUtf8(same.Ch);
      }
      column = c;
      cursorColumn_ = c;
      return true;
    }
    if (sgr_ != cell.Attr) return false;
    bytes += monochrome_ && MonochromeInvisible(cell.Attr) ? 1 : Cp437GlyphUtf8(cell.Ch).size();
  }
  return false;
}

void Renderer::RenderUnicodeRows(const VideoBuffer& video, bool full, std::string& out) {
  const int rows = rows_, columns = columns_;
  const size_t count = std::min(shown_.size(), video.Cells.size());
  if (full || shownUnicode_.size() != shown_.size())
    shownUnicode_.assign(shown_.size(), UnicodeCell{});
  const auto& overlay = video.Unicode;
  // The overlay entry that still holds for cell i, or null.
  auto holding = [&](size_t i) -> const UnicodeCell* {
    if (i >= overlay.size() || i >= count) return nullptr;
    const UnicodeCell& u = overlay[i];
    if ((u.Utf8.empty() && !u.Covered) || u.Under != video.Cells[i].Ch) return nullptr;
    return &u;
  };
  struct Shown {
    std::string_view Utf8;
    bool Covered = false, Head = false;
  };
  std::vector<Shown> now(static_cast<size_t>(columns) + 1);
  std::vector<char> dirty(static_cast<size_t>(columns) + 2);
  for (int row = 1; row <= rows; ++row) {
    const size_t base = static_cast<size_t>(row - 1) * columns;
    if (base >= count) break;
    const int width = static_cast<int>(std::min<size_t>(columns, count - base));
    for (int c = 1; c <= width; ++c) {
      const size_t i = base + static_cast<size_t>(c - 1);
      Shown sh;
      if (const UnicodeCell* u = holding(i)) {
        if (u->Covered) {
          const UnicodeCell* h = c > 1 ? holding(i - 1) : nullptr;
          sh.Covered = h && !h->Covered && !h->Utf8.empty();
        } else if (c < width && i + 1 < overlay.size() && overlay[i + 1].Covered) {
          const UnicodeCell* t = holding(i + 1);
          if (t && t->Covered) {
            sh.Utf8 = u->Utf8;
            sh.Head = true;
          }
        } else {
          sh.Utf8 = u->Utf8;
        }
      }
      now[static_cast<size_t>(c)] = sh;
      const UnicodeCell& was = shownUnicode_[i];
      dirty[static_cast<size_t>(c)] = full || !(shown_[i] == video.Cells[i]) ||
                                      was.Covered != sh.Covered ||
                                      std::string_view(was.Utf8) != sh.Utf8;
    }
    // A two-column character is drawn and overwritten as a whole: a change to either of
    // its halves, as it stands now or as it was shown, redraws both.
    auto covered = [&](int c) {
      return c >= 1 && c <= width &&
             (now[static_cast<size_t>(c)].Covered ||
              shownUnicode_[base + static_cast<size_t>(c - 1)].Covered);
    };
    for (bool grew = true; grew;) {
      grew = false;
      for (int c = 1; c <= width; ++c) {
        if (!dirty[static_cast<size_t>(c)]) continue;
        auto mark = [&](int at) {
          if (at >= 1 && at <= width && !dirty[static_cast<size_t>(at)]) {
            dirty[static_cast<size_t>(at)] = 1;
            grew = true;
          }
        };
        if (covered(c)) mark(c - 1);
        if (covered(c + 1)) mark(c + 1);
      }
    }
    int column = 1;
    while (column <= width) {
      if (!dirty[static_cast<size_t>(column)]) {
        ++column;
        continue;
      }
      if (row != cursorRow_ || column != cursorColumn_)
        MoveTo(out, row, column, cursorRow_, cursorColumn_);
      bool headBefore = false;  // the cell to the left went out as a two-column character
      while (column <= width && dirty[static_cast<size_t>(column)]) {
        const size_t i = base + static_cast<size_t>(column - 1);
        const Cell& cell = video.Cells[i];
        const Shown& sh = now[static_cast<size_t>(column)];
        if (!(sh.Covered && headBefore)) {
          SetAttr(cell.Attr, out);
          if (monochrome_ && MonochromeInvisible(cell.Attr)) {
            out += sh.Head ? "  " : " ";
          } else if (sh.Utf8.empty()) {
            out += Cp437GlyphUtf8(cell.Ch);
          } else if (!AppendPrintableUtf8(out, sh.Utf8) && sh.Head) {
            out += ' ';
          }
        }
        headBefore = sh.Head;
        shown_[i] = cell;
        shownUnicode_[i] = UnicodeCell{std::string(sh.Utf8), sh.Covered, cell.Ch};
        ++column;
      }
      cursorRow_ = row;
      cursorColumn_ = column;
      if (column > columns) cursorRow_ = cursorColumn_ = 0;
    }
  }
  if (overlay.empty()) shownUnicode_.clear();
}

size_t Renderer::Render(const VideoBuffer& video, std::string& sink) {
  const size_t start = sink.size();
  std::string& out = sink;
  const int rows = video.Rows, columns = video.Columns;
  const bool full = !valid_ || rows != rows_ || columns != columns_;
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    rows_ = rows;
    columns_ = columns;
    shown_.assign(static_cast<size_t>(rows) * columns, Cell{});
    sgr_ = -1;
    cursorRow_ = cursorColumn_ = 1;
    shapeKnown_ = false;
    shownKnown_ = false;
    valid_ = true;
  }

  auto setAttr = [&](uint8_t attr) { SetAttr(attr, out); };

  // A buffer with a Unicode overlay (or that had one) is drawn by its own pass.
  const bool overlay = !video.Unicode.empty() || !shownUnicode_.empty();
  if (overlay) RenderUnicodeRows(video, full, out);
  const size_t cellCount = std::min(shown_.size(), video.Cells.size());
  // Rows the terminal scrolled in: written whole whatever was remembered for them.
  std::vector<char> force(static_cast<size_t>(std::max(rows, 0)), 0);
  if (!full && !overlay && cellCount == static_cast<size_t>(rows) * columns)
    ScrollIfShifted(video, out, force);
  for (int row = 1; row <= (overlay ? 0 : rows); ++row) {
    int column = 1;
    while (column <= columns) {
      size_t index = static_cast<size_t>(row - 1) * columns + (column - 1);
      if (index >= cellCount) break;
      const bool forced = force[static_cast<size_t>(row - 1)] != 0;
      if (!full && !forced && shown_[index] == video.Cells[index]) {
        // Right after a run, a short gap of unchanged cells in the colour the terminal
        // draws with is cheaper written again than stepped over.
        if (row == cursorRow_ && column == cursorColumn_ && FillGap(video, row, column, out))
          continue;
        ++column;
        continue;
      }
      if (row != cursorRow_ || column != cursorColumn_) {
        MoveTo(out, row, column, cursorRow_, cursorColumn_);
      }
      // The run of changed cells from here.
      while (column <= columns && index < cellCount &&
             (full || forced || !(shown_[index] == video.Cells[index]))) {
        const Cell& cell = video.Cells[index];
        setAttr(cell.Attr);
        out += monochrome_ && MonochromeInvisible(cell.Attr) ? std::string_view(" ")
                                                             : Cp437GlyphUtf8(cell.Ch);
        shown_[index] = cell;
        ++column;
        ++index;
      }
      cursorRow_ = row;
      cursorColumn_ = column;
      // Past the last column the terminal waits to wrap: where the cursor is then
      // depends on the terminal, so the next run moves absolutely.
      if (column > columns) cursorRow_ = cursorColumn_ = 0;
    }
  }

  const bool visible = video.Shape != CursorShape::Hidden;
  if (visible) {
    if (!shapeKnown_ || ShapeSequence(shape_) != ShapeSequence(video.Shape))
      out += ShapeSequence(video.Shape);
    int row = std::clamp(video.CursorRow, 1, std::max(rows, 1));
    int column = std::clamp(video.CursorColumn, 1, std::max(columns, 1));
    if (row != cursorRow_ || column != cursorColumn_) {
      MoveTo(out, row, column, cursorRow_, cursorColumn_);
      cursorRow_ = row;
      cursorColumn_ = column;
    }
    if (!cursorVisible_ || !shownKnown_) out += "\x1b[?25h";
  } else if (cursorVisible_ || !shownKnown_) {
    out += "\x1b[?25l";
  }
  if (visible) {
    shape_ = video.Shape;  // the shape last sent; hiding the cursor leaves it alone
    shapeKnown_ = true;
  }
  cursorVisible_ = visible;
  shownKnown_ = true;

  if (out.size() == start) return 0;
  out.insert(start, "\x1b[?2026h");
  out += "\x1b[?2026l";
  size_t written = out.size() - start;
  bytesWritten_ += written;
  return written;
}

}  // namespace pellmar::platform
