// Text as the viewer lays it out.
#include "qxv/text_layout.hpp"

#include <algorithm>

#include "platform/cp437.hpp"
#include "qxv/char_width.hpp"

namespace pellmar::qxv {

namespace {

// Turns file bytes into lines, lines into screen cells, and cells into rows that can be stepped
// through by file offset. The row methods find the line with LineStartAt, then take its cells from
// Line, which on a cache miss gets the line's end from NextLineStart and calls LayOutLine.
// Positions are byte offsets, so a caller keeps just an offset between calls. The reference Line
// returns points into the cache, and a later Line, SetWrap or Forget can change or drop what it
// refers to.
constexpr size_t kCacheLines = 4;
constexpr size_t kMaxCellText = 16;  // a character and a few combining marks

}  // namespace

void LayOutLine(Pages& pages, uint64_t start, uint64_t end, int wrapWidth, LaidLine& out) {
  out.Start = start;
  out.End = end;
  out.WrapWidth = wrapWidth;
  out.Cells.clear();
  out.Text.clear();
  // Even an empty line has one row, so RowStarts.back() below and RowOffset(0) are valid.
  out.RowStarts.assign(1, 0);

  // The shown bytes: without the LF and a CR before it.
  uint64_t stop = end;
  if (stop > start && pages.At(stop - 1) == '\n') {
    --stop;
    if (stop > start && pages.At(stop - 1) == '\r') --stop;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(stop - start));
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(pages.At(start + i));

  int column = 0;  // in the current row
  auto newRowIfNeeded = [&](int width) {
    // The test for column > 0 keeps a character wider than the row from leaving an empty row
    // before it.
    if (wrapWidth > 0 && column + width > wrapWidth && column > 0) {
      out.RowStarts.push_back(out.Cells.size());
      column = 0;
    }
  };
  auto plain = [&](uint64_t offset, uint32_t length, uint8_t ch) {
    newRowIfNeeded(1);
    ViewCell c;
    c.Offset = offset;
    c.Length = length;
    c.Ch = ch;
    out.Cells.push_back(c);
    ++column;
  };

  size_t i = 0;
  while (i < bytes.size()) {
    const uint64_t offset = start + i;
    unsigned char b = bytes[i];
    if (b == '\t') {
      newRowIfNeeded(1);
      // From column 5 the tab fills up to 8, from column 8 up to 16. When wrapping at 20, a tab at
      // column 17 stops at 20 and doesn't run on into the next row.
      int to = (column / kTabWidth + 1) * kTabWidth;
      if (wrapWidth > 0) to = std::min(to, wrapWidth);
      while (column < to) {
        ViewCell c;
        c.Offset = offset;
        c.Length = 1;
        out.Cells.push_back(c);
        ++column;
      }
      ++i;
      continue;
    }
    if (b < 0x80) {
      plain(offset, 1, b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t length = 0;
    std::string_view rest(reinterpret_cast<const char*>(bytes.data() + i), bytes.size() - i);
    if (platform::DecodeUtf8(rest, cp, length) != platform::Utf8Status::Ok) {
      plain(offset, 1, b);  // a byte that is no UTF-8: its CP437 glyph
      // Just one byte is passed over, so decoding resumes at the very next byte.
      ++i;
      continue;
    }
    i += length;
    if (!IsShown(cp)) {
      plain(offset, static_cast<uint32_t>(length), '?');
      continue;
    }
    int width = CharWidth(cp);
    if (width == 0) {
      // A combining mark joins the character before it on the same row.
      if (!out.Cells.empty() && out.RowStarts.back() < out.Cells.size()) {
        // After a two-column character the last cell is its right half, so the mark goes to the
        // cell before that.
        ViewCell& base =
            out.Cells.back().Covered ? out.Cells[out.Cells.size() - 2] : out.Cells.back();
        // A cell shown by its CP437 byte first gets that glyph as UTF-8, so the mark has text to
        // follow: "e" plus a two-byte mark gives TextLength 3.
        if (base.TextLength == 0) {
          base.TextAt = static_cast<uint32_t>(out.Text.size());
          out.Text += platform::Cp437GlyphUtf8(base.Ch);
          base.TextLength = static_cast<uint16_t>(out.Text.size() - base.TextAt);
        }
        // Text can grow only at its end, so the cell's text must be the last in it. A mark that
        // doesn't fit is not shown, but its bytes still count in Length.
        if (base.TextAt + base.TextLength == out.Text.size() &&
            base.TextLength + length <= kMaxCellText) {
          out.Text.append(rest.substr(0, length));
          base.TextLength = static_cast<uint16_t>(base.TextLength + length);
        }
        base.Length += static_cast<uint32_t>(length);
        if (&base != &out.Cells.back()) out.Cells.back().Length = 0;
      }
      continue;
    }
    uint8_t cp437 = 0;
    if (width == 1 && platform::UnicodeToCp437(cp, cp437) && cp437 >= 0x20 && cp437 != 0x7F) {
      plain(offset, static_cast<uint32_t>(length), cp437);
      continue;
    }
    // Happens with a wrap width of 1: a two-column character then takes a single cell.
    if (wrapWidth > 0 && width > wrapWidth) width = 1;
    newRowIfNeeded(width);
    ViewCell c;
    c.Offset = offset;
    c.Length = static_cast<uint32_t>(length);
    c.TextAt = static_cast<uint32_t>(out.Text.size());
    c.TextLength = static_cast<uint16_t>(length);
    out.Text.append(rest.substr(0, length));
    out.Cells.push_back(c);
    ++column;
    if (width == 2) {
      ViewCell tail;
      tail.Offset = offset;
      // The left half already counts the character's bytes.
      tail.Length = 0;
      tail.Covered = true;
      out.Cells.push_back(tail);
      ++column;
    }
  }
}

void TextLayout::SetWrap(int width) {
  if (width != wrap_) cache_.clear();
  wrap_ = width;
}

uint64_t TextLayout::LineStartAt(uint64_t pos) {
  pos = std::min(pos, pages_.Size());
  if (pos == 0) return 0;
  const uint64_t piece = pos - pos % kPiece;
  // The nearest LF before pos; past the piece boundary only as far as that boundary's
  // own test reaches.
  const uint64_t floor = piece >= kPiece ? piece - kPiece : 0;
  // For pos 20000 the boundary is 16384 and the search stops at 8192. An LF at byte 10000 gives
  // 10001, a line that runs across the boundary uncut.
  for (uint64_t i = pos; i > floor; --i) {
    if (pages_.At(i - 1) == '\n') return i;
  }
  return piece;  // no LF within kPiece before the boundary: a piece starts there
}

uint64_t TextLayout::NextLineStart(uint64_t start) {
  const uint64_t size = pages_.Size();
  if (start >= size) return size;
  // The first boundary above start: 16384 for a start of 10000, and also for 8192.
  uint64_t boundary = start - start % kPiece + kPiece;
  for (uint64_t i = start; i < std::min(boundary, size); ++i) {
    if (pages_.At(i) == '\n') return i + 1;
  }
  if (boundary >= size) return size;
  // No LF from start to the boundary: it cuts the line unless an LF lies in the kPiece
  // bytes before it (before start, then).
  bool lfBefore = false;
  for (uint64_t i = boundary - kPiece; i < start; ++i) {
    if (pages_.At(i) == '\n') {
      lfBefore = true;
      break;
    }
  }
  if (!lfBefore) return boundary;
  const uint64_t next = boundary + kPiece;
  for (uint64_t i = boundary; i < std::min(next, size); ++i) {
    if (pages_.At(i) == '\n') return i + 1;
  }
  // The kPiece bytes before this second boundary held no LF, so the line is cut here at the
  // latest.
  return std::min(next, size);
}

// The start must be a line start as LineStartAt or NextLineStart gives it, since the end is worked
// out from it.
const LaidLine& TextLayout::Line(uint64_t start) {
  for (size_t i = 0; i < cache_.size(); ++i) {
    if (cache_[i].Start == start && cache_[i].WrapWidth == wrap_) {
      if (i + 1 != cache_.size())
        std::rotate(cache_.begin() + static_cast<std::ptrdiff_t>(i),
                    cache_.begin() + static_cast<std::ptrdiff_t>(i) + 1, cache_.end());
      return cache_.back();
    }
  }
  // A hit is moved to the back, so the front is the line unused for longest.
  if (cache_.size() >= kCacheLines) cache_.erase(cache_.begin());
  cache_.emplace_back();
  LayOutLine(pages_, start, NextLineStart(start), wrap_, cache_.back());
  return cache_.back();
}

uint64_t TextLayout::RowStartAt(uint64_t pos) {
  uint64_t line = LineStartAt(pos);
  if (wrap_ == 0 || pos == line) return line;
  const LaidLine& l = Line(line);
  uint64_t found = line;
  for (size_t r = 0; r < l.RowCount(); ++r) {
    uint64_t at = l.RowOffset(r);
    if (at > pos) break;
    found = at;
  }
  return found;
}

uint64_t TextLayout::NextRowStart(uint64_t row) {
  const uint64_t size = pages_.Size();
  if (row >= size) return size;
  uint64_t line = LineStartAt(row);
  if (wrap_ > 0) {
    const LaidLine& l = Line(line);
    for (size_t r = 0; r < l.RowCount(); ++r) {
      uint64_t at = l.RowOffset(r);
      if (at > row) return at;
    }
    return l.End;
  }
  return NextLineStart(line);
}

uint64_t TextLayout::PrevRowStart(uint64_t row) {
  if (row == 0) return 0;
  row = std::min(row, pages_.Size());
  uint64_t line = LineStartAt(row);
  // At a line start the previous row belongs to the line holding the byte before. For the file's
  // size after a final LF, this gives the last real line.
  if (line == row) line = LineStartAt(row - 1);
  if (wrap_ == 0) return line;
  const LaidLine& l = Line(line);
  uint64_t found = line;
  for (size_t r = 0; r < l.RowCount(); ++r) {
    uint64_t at = l.RowOffset(r);
    if (at >= row) break;
    found = at;
  }
  return found;
}

uint64_t TextLayout::LastRowStart() {
  uint64_t size = pages_.Size();
  return size == 0 ? 0 : PrevRowStart(size);
}

}  // namespace pellmar::qxv
