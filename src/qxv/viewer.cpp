// The viewer of qxv.
#include "qxv/viewer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/cp437.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::qxv {

namespace {

// Shows a file on an 80-column screen as text or hex and lets the user move, jump and search in
// it. RunViewer loops: it fits the view to the screen, draws, waits for a key and acts on it, so
// the key handlers mostly change the View and leave drawing to the next turn. The View's position
// is the offset of its top row, kept no further down than EndTop, with the row's line number
// beside it when known. GoTo and Search move the view through GoToOffset, GoToLine and Reveal, and
// the match they set or clear is what the drawing highlights.
constexpr int kWidth = 80;
// Hex rows start at multiples of this, so their starts are computed without reading the file.
constexpr int kHexRow = 16;
// How far the line count may read ahead to name the top row's line after a jump.
constexpr uint64_t kLineScanLimit = 4 << 20;

}  // namespace

// ---- Where the view stands ----------------------------------------------------------

View::View(Pages& pages, int height) : pages_(pages), layout_(pages), height_(std::max(height, 1)) {
  // The layout itself starts out unwrapped, so it has to be given the width here.
  layout_.SetWrap(kWidth);
}

void View::SetHeight(int height) {
  height_ = std::max(height, 1);
  // A taller screen could show blank rows below the end of the file, so the top is pulled back.
  // Its line number is then no longer known.
  if (top_ > EndTop()) SetTop(EndTop(), std::nullopt);
}

void View::SetHex(bool on) {
  if (on == hex_) return;
  hex_ = on;
  uint64_t keep = top_;
  // RowStart goes by hex_, which is already switched, so the offset is aligned for the new mode: a
  // text row at 0x1234 becomes the hex row at 0x1230.
  top_ = RowStart(keep);
  topLine_.reset();
  if (top_ > EndTop()) top_ = EndTop();
}

void View::SetWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  layout_.SetWrap(on ? kWidth : 0);
  // The sideways position counts columns of an unwrapped line and means nothing once lines wrap.
  left_ = 0;
  if (!hex_) {
    // The top row's line stays at the top.
    std::optional<uint64_t> line = topLine_;
    // Going back to the start of the line crosses no LF, so the line number saved above still
    // holds.
    top_ = layout_.LineStartAt(top_);
    topLine_ = line;
    if (top_ > EndTop()) SetTop(EndTop(), std::nullopt);
  }
}

uint64_t View::RowStart(uint64_t pos) {
  pos = std::min(pos, pages_.Size());
  // Offset 0x12F is on the row at 0x120.
  if (hex_) return pos - pos % kHexRow;
  return layout_.RowStartAt(pos);
}

uint64_t View::NextRow(uint64_t row) {
  if (hex_) return std::min(row + kHexRow, pages_.Size());
  return layout_.NextRowStart(row);
}

uint64_t View::PrevRow(uint64_t row) {
  if (hex_) return row >= kHexRow ? row - kHexRow : 0;
  return layout_.PrevRowStart(row);
}

// The lowest top that still fills the screen: from the last row it steps back height_ - 1 rows, or
// stops at 0 when the file is shorter than the screen.
uint64_t View::EndTop() {
  const uint64_t size = pages_.Size();
  // The - 1 matters when the size is a multiple of 16: 32 bytes give a last row at 16, where 32 /
  // 16 * 16 would name an empty row.
  uint64_t row = hex_ ? (size == 0 ? 0 : (size - 1) / kHexRow * kHexRow) : layout_.LastRowStart();
  for (int i = 1; i < height_ && row > 0; ++i) row = PrevRow(row);
  return row;
}

// Offset and line number are set together, so a number can't outlive the row it belongs to. Pass
// nullopt when the line isn't known.
void View::SetTop(uint64_t top, std::optional<uint64_t> line) {
  top_ = top;
  topLine_ = line;
}

std::optional<uint64_t> View::TopLine() {
  if (hex_) return std::nullopt;
  // Stays empty if the line can't be named within the limit, and the next call then asks again.
  if (!topLine_) topLine_ = lines_.LineOf(pages_, top_, kLineScanLimit);
  return topLine_;
}

// Counts up to budget further and returns true just when the top row's number has become known,
// which tells the caller to redraw the status line.
bool View::CountTowardsTop(uint64_t budget) {
  if (hex_ || topLine_) return false;
  if (!lines_.Advance(pages_, top_, budget)) return false;
  return TopLine().has_value();
}

// The offset just after the last row on the screen, or the file's size when the end is in view.
uint64_t View::ScreenEnd() {
  uint64_t row = top_;
  const uint64_t size = pages_.Size();
  for (int i = 0; i < height_ && row < size; ++i) row = NextRow(row);
  return row;
}

void View::Down(int rows) {
  const uint64_t size = pages_.Size();
  // The end is worked out once, before the loop, because EndTop walks back over a whole screen of
  // rows.
  const uint64_t end = EndTop();
  for (int i = 0; i < rows && top_ < end; ++i) {
    uint64_t next = NextRow(top_);
    if (next >= size || next <= top_) break;
    if (hex_) {
      topLine_.reset();
    } else if (topLine_ && pages_.At(next - 1) == '\n') {
      // The number goes up only when the new row follows an LF. Further rows of a wrapped line,
      // and pieces of a line cut at a boundary, keep the same number.
      ++*topLine_;
    }
    top_ = next;
  }
}

void View::Up(int rows) {
  for (int i = 0; i < rows && top_ > 0; ++i) {
    uint64_t prev = PrevRow(top_);
    if (prev >= top_) break;
    if (hex_) {
      topLine_.reset();
    } else if (topLine_ && pages_.At(top_ - 1) == '\n') {
      // An LF just before the old top row means the step leaves that line for the one before it.
      --*topLine_;
    }
    top_ = prev;
  }
}

void View::Home() {
  SetTop(0, 1);
  left_ = 0;
}

void View::End() { SetTop(EndTop(), std::nullopt); }

void View::Sideways(int columns) {
  if (hex_ || wrap_) return;
  // The limit is 2 x 8192 x 8 = 131072 columns, the width of the longest line piece if it were all
  // tabs.
  left_ = std::clamp(left_ + columns, 0, static_cast<int>(2 * kPiece * kTabWidth));
}

void View::GoToOffset(uint64_t offset) {
  uint64_t row = RowStart(offset);
  uint64_t end = EndTop();
  // Near the end of the file the top stops at EndTop, so the row asked for may appear further down
  // the screen.
  SetTop(std::min(row, end), std::nullopt);
}

bool View::GoToLine(uint64_t line, const Progress& progress) {
  std::optional<uint64_t> start = lines_.StartOfLine(pages_, line, progress);
  // The view is left as it was when no start is found.
  if (!start) return false;
  if (hex_) {
    GoToOffset(*start);
    return true;
  }
  uint64_t end = EndTop();
  // The top may be EndTop and not the line asked for, so that line's number can't be recorded as
  // the top row's.
  SetTop(std::min(*start, end), std::nullopt);
  left_ = 0;
  return true;
}

void View::Reveal(uint64_t offset, uint64_t length) {
  GoToOffset(offset);
  // If the match's row became the top row, some rows before it are brought in for context: 6 on a
  // height of 23. If EndTop held the view back, the match is already further down.
  if (top_ == RowStart(offset)) Up((height_ - 1) / 4 + 1);
  if (hex_ || wrap_) return;
  // The match's column on its line, brought into sight.
  uint64_t lineStart = layout_.LineStartAt(offset);
  const LaidLine& l = layout_.Line(lineStart);
  int first = -1, last = -1;
  for (size_t i = 0; i < l.Cells.size(); ++i) {
    const ViewCell& c = l.Cells[i];
    // The cell's bytes and the match are compared as half-open ranges. A length of 0, as the right
    // half of a two-column character has, counts as one byte.
    if (c.Offset + std::max<uint32_t>(c.Length, 1) > offset &&
        c.Offset < offset + std::max<uint64_t>(length, 1)) {
      // On an unwrapped line the index of a cell is also its column, counted from 0.
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  if (first < 0) return;
  // Scrolls only when part of the match is out of sight, and then puts its start 20 columns from
  // the left edge: a match at column 200 gives left_ 180.
  if (first < left_ || last >= left_ + kWidth) left_ = std::max(0, first - kWidth / 4);
}

// ---- Drawing ------------------------------------------------------------------------

namespace {

// The set of labels on the key bar, chosen by the modifier key held down.
enum class Layer { Plain, Shift, Alt };

// What the drawing and key functions share. It holds references, so the session, view and strings
// must outlive it. The search text is the one in SearchState, so a new search shows in the bar
// without being copied here.
struct Screen {
  Session& s;
  View& v;
  const std::string& title;
  const std::string& searchText;
  Layer layer = Layer::Plain;
};

uint8_t Slot(Session& s, ui::Slot slot) { return ui::SlotColor(s.screen, slot); }

// Rows and columns count from 1, and a position off the screen is ignored. The Unicode entry is
// cleared too, or the text of an earlier draw would stay there beside the new glyph.
void PutPlain(Session& s, int row, int column, uint8_t ch, uint8_t attr) {
  if (!s.video.Inside(row, column)) return;
  platform::Cell& c = s.video.At(row, column);
  c = {ch, attr};
  s.video.Unicode[static_cast<size_t>(row - 1) * s.video.Columns + (column - 1)] = {};
}

// Writes one of three forms: a mark for the right half of a wide character, the cell's own UTF-8,
// or a CP437 byte. Both the cell and its Unicode entry are written each time, so nothing old
// remains in either.
void PutLaidCell(Session& s, int row, int column, const LaidLine& l, const ViewCell& vc,
                 uint8_t attr) {
  if (!s.video.Inside(row, column)) return;
  platform::Cell& c = s.video.At(row, column);
  platform::UnicodeCell& u =
      s.video.Unicode[static_cast<size_t>(row - 1) * s.video.Columns + (column - 1)];
  if (vc.Covered) {
    c = {0, attr};
    u = {"", true, 0};
  } else if (vc.TextLength > 0) {
    c = {0, attr};
    u = {std::string(l.Utf8(vc)), false, 0};
  } else {
    c = {vc.Ch, attr};
    u = {};
  }
}

// Draws cells [from, to) of a laid-out line at row, from column 1, blank after them. A
// two-column character cut by either edge shows as a blank.
void PutCells(Session& s, int row, const LaidLine& l, size_t from, size_t to, uint8_t attr,
              const std::optional<std::pair<uint64_t, uint64_t>>& match, uint8_t matchAttr,
              int columns = kWidth, int column = 1) {
  for (int x = 0; x < columns; ++x) {
    size_t i = from + static_cast<size_t>(x);
    // Going on with blanks up to the full width wipes what a longer line left there.
    if (i >= to || i >= l.Cells.size()) {
      PutPlain(s, row, column + x, ' ', attr);
      continue;
    }
    const ViewCell& c = l.Cells[i];
    uint8_t a = attr;
    // Match holds an offset and a length: {100, 3} marks bytes 100 to 102. Both halves of a wide
    // character carry the same offset.
    if (match && c.Offset < match->first + match->second &&
        c.Offset + std::max<uint32_t>(c.Length, 1) > match->first && (c.Length > 0 || c.Covered))
      a = matchAttr;
    // The first column shown is a right half whose left half is scrolled out of sight.
    bool cutLeft = c.Covered && x == 0;
    // The right half would fall just beyond the last column.
    bool cutRight = !c.Covered && x == columns - 1 && i + 1 < to && i + 1 < l.Cells.size() &&
                    l.Cells[i + 1].Covered;
    if (cutLeft || cutRight) {
      PutPlain(s, row, column + x, ' ', a);
      continue;
    }
    PutLaidCell(s, row, column + x, l, c, a);
  }
}

// Fills in digits from the right and keeps the zeros in front: 0x1F with 4 digits gives 001F.
// Digits of a larger number that don't fit are dropped.
std::string Hex(uint64_t v, int digits) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && v; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
  return out;
}

// Ten digits are enough for sizes below 2^40 and each further digit covers 16 times more. The
// width comes from the file's size, not the row's offset, so the columns line up on all rows.
// Testing digits < 16 first keeps the shift at 60 bits or less.
int OffsetDigits(uint64_t size) {
  int digits = 10;
  while (digits < 16 && (size >> (4 * digits)) != 0) ++digits;
  return digits;
}

void DrawHexRow(Screen& sc, int row, uint64_t at) {
  Session& s = sc.s;
  Pages& pages = sc.v.Bytes();
  const uint8_t text = Slot(s, ui::Slot::Entry), offsetAttr = Slot(s, ui::Slot::ActiveFrame),
                matchAttr = Slot(s, ui::Slot::CursorBar);
  // The row is blanked first because a short last row writes fewer than 16 bytes.
  for (int x = 1; x <= kWidth; ++x) PutPlain(s, row, x, ' ', text);
  const int digits = OffsetDigits(pages.Size());
  std::string off = Hex(at, digits);
  for (size_t i = 0; i < off.size(); ++i)
    PutPlain(s, row, 1 + static_cast<int>(i), static_cast<uint8_t>(off[i]), offsetAttr);
  // With 10 offset digits the bytes start at column 13 and the characters at 62, ending at 77.
  const int bytesColumn = digits + 3;
  const int charsColumn = bytesColumn + kHexRow * 3 + 1;
  for (int i = 0; i < kHexRow; ++i) {
    int b = pages.At(at + static_cast<uint64_t>(i));
    // A negative value means there is no byte at that offset, so the row ends here.
    if (b < 0) break;
    bool inMatch = sc.v.Match && at + static_cast<uint64_t>(i) >= sc.v.Match->first &&
                   at + static_cast<uint64_t>(i) < sc.v.Match->first + sc.v.Match->second;
    uint8_t a = inMatch ? matchAttr : text;
    std::string h = Hex(static_cast<uint64_t>(b), 2);
    int x = bytesColumn + i * 3;
    PutPlain(s, row, x, static_cast<uint8_t>(h[0]), a);
    PutPlain(s, row, x + 1, static_cast<uint8_t>(h[1]), a);
    // This is the gap after the eighth byte, so the bar takes no extra column.
    if (i == 7) PutPlain(s, row, x + 2, 0xB3, text);  // the middle of the row: │
    PutPlain(s, row, charsColumn + i, static_cast<uint8_t>(b), a);
  }
}

void DrawText(Screen& sc) {
  Session& s = sc.s;
  View& v = sc.v;
  TextLayout& layout = v.Layout();
  const uint8_t text = Slot(s, ui::Slot::Entry), matchAttr = Slot(s, ui::Slot::CursorBar);
  const uint64_t size = v.Bytes().Size();
  uint64_t row = v.Top();
  for (int r = 0; r < v.Height(); ++r) {
    const int y = 2 + r;
    // An empty file still lays out its one empty row. Below the end of any other file the rows are
    // blank.
    if (row >= size && !(size == 0 && r == 0)) {
      for (int x = 1; x <= kWidth; ++x) PutPlain(s, y, x, ' ', text);
      continue;
    }
    uint64_t lineStart = layout.LineStartAt(row);
    {
      // This reference is confined to the block because NextRowStart below may call Line, which
      // can reorder or replace the cached lines.
      const LaidLine& l = layout.Line(lineStart);
      size_t from = 0, to = l.Cells.size();
      if (v.Wrapped()) {
        // Ends at the last wrapped row that starts at or before the offset wanted.
        size_t k = 0;
        while (k + 1 < l.RowCount() && l.RowOffset(k + 1) <= row) ++k;
        from = l.RowStarts[k];
        to = l.RowEndCell(k);
      } else {
        // May lie beyond the end of a short line, and PutCells then draws blanks.
        from = static_cast<size_t>(v.Left());
      }
      PutCells(s, y, l, from, to, text, v.Match, matchAttr);
    }
    row = layout.NextRowStart(row);
  }
}

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: in 1234567 before the 2 and before
    // the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void DrawStatus(Screen& sc) {
  Session& s = sc.s;
  View& v = sc.v;
  const uint8_t attr = Slot(s, ui::Slot::MenuItem);
  for (int x = 1; x <= kWidth; ++x) PutPlain(s, 1, x, ' ', attr);
  const uint64_t size = v.Bytes().Size();
  std::string right;
  if (v.Hex()) {
    right = "Offset " + Hex(v.Top(), OffsetDigits(size));
  } else {
    std::optional<uint64_t> line = v.TopLine();
    right = line ? "Line " + Thousands(*line) : "Offset " + Thousands(v.Top());
    if (!v.Wrapped()) right += "  Col " + std::to_string(v.Left() + 1);
  }
  uint64_t end = v.ScreenEnd();
  // Measured at the bottom of the screen, so a file that fits on it, or an empty one, shows 100%.
  uint64_t percent = size == 0 ? 100 : end >= size ? 100 : end * 100 / size;
  right += "  " + ui::PadLeft(std::to_string(percent), 3) + "%";
  right += v.Hex() ? "  Hex " : v.Wrapped() ? "  Wrap" : "  Text";
  // With the clock on, the text ends five columns earlier to leave it room.
  const int rightEnd = s.settings.ShowClock ? 74 : 79;
  // A text of 20 characters ending at column 79 starts at column 60.
  const int rightStart = rightEnd - static_cast<int>(right.size()) + 1;
  for (size_t i = 0; i < right.size(); ++i)
    PutPlain(s, 1, rightStart + static_cast<int>(i), static_cast<uint8_t>(right[i]), attr);

  // The name, cut at the front when it is too long, as UTF-8 like the text.
  const int room = rightStart - 4;
  std::string name = sc.title;
  // Wrapping the name in Pages lets LayOutLine decode it as it does file text. The reader refers
  // to the local name, which lives until the function returns.
  Pages namePages(
      [&name](uint64_t offset, void* buffer, size_t count) {
        size_t n = offset < name.size()
                       ? std::min<size_t>(count, name.size() - static_cast<size_t>(offset))
                       : 0;
        std::memcpy(buffer, name.data() + offset, n);
        return n;
      },
      name.size());
  LaidLine l;
  LayOutLine(namePages, 0, name.size(), 0, l);
  size_t from = 0;
  int column = 2;
  if (static_cast<int>(l.Cells.size()) > room) {
    // Two of the cells go to the dots: with room for 56, the last 54 cells follow from column 4.
    from = l.Cells.size() - static_cast<size_t>(room - 2);
    PutPlain(s, 1, 2, '.', attr);
    PutPlain(s, 1, 3, '.', attr);
    column = 4;
  }
  int columns = std::min<int>(static_cast<int>(l.Cells.size() - from), room);
  PutCells(s, 1, l, from, l.Cells.size(), attr, std::nullopt, attr, columns, column);
}

// With both keys held, Shift wins over Alt.
Layer CurrentLayer(Session& s) {
  if (ui::ShiftState(s, ui::ShiftQuery::Shift)) return Layer::Shift;
  if (ui::ShiftState(s, ui::ShiftQuery::Alt)) return Layer::Alt;
  return Layer::Plain;
}

void DrawBar(Screen& sc, Layer layer) {
  Session& s = sc.s;
  View& v = sc.v;
  struct Label {
    std::string Text;
    bool Available = true;
  };
  // Keys without an entry keep an empty label and show just their number.
  std::array<Label, 10> labels;
  const bool haveSearch = !sc.searchText.empty();
  switch (layer) {
    case Layer::Plain:
      labels[0] = {"Help"};
      // Wrapping doesn't apply to hex rows, and RunViewer ignores F2 there too.
      labels[1] = {v.Wrapped() ? "Unwrap" : "Wrap", !v.Hex()};
      labels[3] = {v.Hex() ? "Text" : "Hex"};
      labels[4] = {"GoTo"};
      labels[6] = {"Search"};
      labels[9] = {"Quit"};
      break;
    case Layer::Shift:
      labels[6] = {"Next", haveSearch};
      break;
    case Layer::Alt:
      labels[6] = {"Prev", haveSearch};
      break;
  }
  std::string marked;
  for (int k = 1; k <= 10; ++k) {
    const Label& l = labels[static_cast<size_t>(k - 1)];
    marked +=
        "\x03"
        "F" +
        std::to_string(k) + "\x03";
    marked += l.Available ? "\x01" : "\x02\x02";
    // Not counting the marks, keys 1 to 9 take 2 + 6 columns and F10 takes 3 + 5, which makes 80.
    marked += ui::PadRight(l.Text.substr(0, k == 10 ? 5 : 6), k == 10 ? 5 : 6);
  }
  std::array<uint8_t, 4> attrs = ui::BarQuartet(s.screen);
  if (s.screen.Video.ColorMode == 0) attrs[0] = 0x77;
  const int row = s.screen.Video.ScreenRows;
  for (int x = 1; x <= kWidth; ++x) PutPlain(s, row, x, ' ', attrs[1]);
  ui::PutMarkedText(s, marked, row, 1, attrs);
}

void Draw(Screen& sc) {
  Session& s = sc.s;
  // The Unicode entries are indexed in step with the cells, so they need the same size before
  // anything is put on the screen. This catches a screen that changed size.
  if (s.video.Unicode.size() != s.video.Cells.size())
    s.video.Unicode.assign(s.video.Cells.size(), {});
  DrawStatus(sc);
  if (sc.v.Hex()) {
    uint64_t at = sc.v.Top();
    const uint64_t size = sc.v.Bytes().Size();
    for (int r = 0; r < sc.v.Height(); ++r, at += kHexRow) {
      if (at < size) {
        DrawHexRow(sc, 2 + r, at);
      } else {
        for (int x = 1; x <= kWidth; ++x) PutPlain(s, 2 + r, x, ' ', Slot(s, ui::Slot::Entry));
      }
    }
  } else {
    DrawText(sc);
  }
  DrawBar(sc, sc.layer);
  ui::UpdateClock(s, false);
}

// ---- Keys and questions -----------------------------------------------------------

constexpr uint8_t kResized = ui::key::Resized;
constexpr uint64_t kCountSlice = 16 << 20;  // bytes of line counting between looks at the keys

// Waits for a key while the bar follows the Shift and Alt keys and the clock runs.
uint8_t WaitKey(Screen& sc) {
  Session& s = sc.s;
  for (;;) {
    // A closed console or an ending program counts as Esc, so RunViewer returns instead of waiting
    // for a key that can't come.
    if (s.console.Closed() || s.prog.Ending) return ui::key::Esc;
    Layer layer = CurrentLayer(s);
    // The bar is redrawn only when the modifier state changes, not on each turn of the loop.
    if (layer != sc.layer) {
      sc.layer = layer;
      DrawBar(sc, layer);
    }
    ui::UpdateClock(s, false);
    // A resize goes out as a key code, so RunViewer handles it in the same switch and redraws
    // afterwards.
    if (s.console.TakeResize()) return kResized;
    ui::Present(s);
    platform::KeyPress k;
    // While the top row's line is unknown (after a jump into a large file), the lines are
    // counted from the start between looks at the keyboard, and the status line names it
    // once the count gets there.
    const bool counting = !sc.v.Hex() && !sc.v.TopLine();
    // While counting it only looks for a key without waiting. Otherwise the wait is limited, so
    // that the modifier keys and the clock are looked at again even when nothing is typed.
    if (s.console.ReadKey(k, counting ? 0 : 200)) {
      s.input.LastShift = k.Shift;
      return k.Code;
    }
    // The new status line becomes visible at the Present of the next turn.
    if (counting && sc.v.CountTowardsTop(kCountSlice)) DrawStatus(sc);
  }
}

// A progress report on the bar row; false when Esc was pressed meanwhile.
Progress BarProgress(Session& s, const std::string& what) {
  // The last percentage lives in the callback, which is why it is mutable. The bar is redrawn only
  // when that number changes, however often progress is reported.
  return [&s, what, lastPercent = -1](uint64_t done, uint64_t total) mutable {
    int percent = total == 0 ? 100 : static_cast<int>(std::min<uint64_t>(100, done * 100 / total));
    if (percent != lastPercent) {
      lastPercent = percent;
      ui::FKeyBar(s, ui::BarState::Message,
                  what + " " + std::to_string(percent) + "%   (Esc stops)");
      ui::Present(s);
    }
    platform::KeyPress k;
    // Takes all waiting keys and discards those that aren't Esc, so keys typed during a long
    // operation don't act on the view later.
    while (s.console.ReadKey(k, 0)) {
      if (k.Code == ui::key::Esc) return false;
    }
    return !s.console.Closed();
  };
}

// Accepts digits of the given base and nothing else, no sign or spaces. On failure out keeps its
// old value.
bool ParseNumber(std::string_view text, int base, uint64_t& out) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                : -1;
    if (d < 0) return false;
    // Tested before multiplying, since the result would wrap around. In base 10,
    // 1844674407370955161 may still take a final 5, which gives the largest uint64_t, but not a 6.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  out = v;
  return true;
}

void ShowError(Session& s, const std::string& text) {
  ui::ShowMessage(s, ui::Msg::EditorDetail, {.detail = text});
}

void GoTo(Screen& sc) {
  Session& s = sc.s;
  View& v = sc.v;
  std::string answer;
  const char* title = v.Hex() ? " Go to offset (hex), or n% " : " Go to line, 0x offset, or n% ";
  ui::PromptResult r = ui::PromptBox(s, title, answer, {.width = 30, .maxLength = 24});
  if (r.cancelled) return;
  std::string t = ui::Trim(answer);
  uint64_t n = 0;
  const uint64_t size = v.Bytes().Size();
  // The percent sign is tested first and the 0x prefix next, so both work in either mode. A bare
  // number is an offset in hex mode and a line number in text mode.
  if (!t.empty() && t.back() == '%') {
    if (!ParseNumber(ui::Trim(t.substr(0, t.size() - 1)), 10, n) || n > 100) {
      ShowError(s, "Not a percentage: " + t);
      return;
    }
    // Split in two so that size * n can't overflow: for 250 bytes and 50%, 2 * 50 + 50 * 50 / 100
    // = 125.
    v.GoToOffset(size / 100 * n + size % 100 * n / 100);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    if (!ParseNumber(t.substr(2), 16, n)) {
      ShowError(s, "Not a hexadecimal offset: " + t);
      return;
    }
    v.GoToOffset(n);
  } else if (v.Hex()) {
    if (!ParseNumber(t, 16, n)) {
      ShowError(s, "Not a hexadecimal offset: " + t);
      return;
    }
    v.GoToOffset(n);
  } else {
    if (!ParseNumber(t, 10, n) || n == 0) {
      ShowError(s, "Not a line number: " + t);
      return;
    }
    // If the count is stopped with Esc the view stays put, and the result needs no further
    // handling.
    v.GoToLine(n, BarProgress(s, "Counting lines..."));
  }
  // Reached after a valid answer only. With no match set, the next search starts from the screen
  // and not from the old match.
  v.Match.reset();
}

// The bytes a search text stands for: in hex mode hex digit pairs, or a text in double
// quotes; otherwise the text typed (CP437) as UTF-8.
bool SearchBytes(const View& v, const std::string& typed, std::string& bytes, bool& foldCase) {
  bytes.clear();
  foldCase = true;
  // The quotes are taken off in text mode as well. The length test keeps a single quote character
  // from serving as both ends, and an empty pair of quotes is refused.
  if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"') {
    bytes = platform::Cp437ToUtf8(typed.substr(1, typed.size() - 2));
    return !bytes.empty();
  }
  if (!v.Hex()) {
    bytes = platform::Cp437ToUtf8(typed);
    return !bytes.empty();
  }
  // Hex digits name exact bytes, so case must not be folded for them.
  foldCase = false;
  std::string digits;
  for (char c : typed) {
    // Spaces may stand anywhere, even inside a pair: "4 1 42" gives the two bytes 41 and 42.
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  // An odd digit would leave half a byte.
  if (digits.empty() || digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    uint64_t b = 0;
    ParseNumber(digits.substr(i, 2), 16, b);
    bytes += static_cast<char>(b);
  }
  return true;
}

// The last accepted search. Typed fills the next prompt and the message when nothing is found,
// while Bytes is what is searched for; empty Bytes means there has been no search yet.
struct SearchState {
  std::string Typed;  // as typed, CP437
  std::string Bytes;
  bool FoldCase = true;
};

void Search(Screen& sc, SearchState& st, bool backward, bool ask) {
  Session& s = sc.s;
  View& v = sc.v;
  // Next and previous also ask when there is nothing to repeat.
  if (ask || st.Bytes.empty()) {
    std::string answer = st.Typed;
    const char* title = v.Hex() ? (backward ? " Search back: hex bytes or \"text\" "
                                            : " Search: hex bytes or \"text\" ")
                                : (backward ? " Search back for " : " Search for ");
    ui::PromptResult r = ui::PromptBox(s, title, answer, {.width = 40, .maxLength = 80});
    if (r.cancelled || answer.empty()) return;
    std::string bytes;
    bool fold = true;
    if (!SearchBytes(v, answer, bytes, fold)) {
      ShowError(s, "Not hex bytes or a \"text\": " + answer);
      return;
    }
    // Replaced only once the input has been understood, so a cancelled or wrong answer keeps the
    // earlier search usable.
    st = {answer, bytes, fold};
  }
  // On from the match shown, else from the top of the screen (forwards) or its end.
  uint64_t from;
  // A match scrolled off the screen no longer counts, and the search then starts from what the
  // user sees.
  const bool matchShown = v.Match && v.Match->first >= v.Top() && v.Match->first < v.ScreenEnd();
  if (backward) {
    from = matchShown ? v.Match->first : v.ScreenEnd();
  } else {
    // One byte past the match's start, not past its end, so that a match overlapping the shown one
    // is still in the range searched.
    from = matchShown ? v.Match->first + 1 : v.Top();
  }
  Progress progress = BarProgress(s, "Searching...");
  SearchResult found = backward ? SearchBackward(v.Bytes(), st.Bytes, st.FoldCase, from, progress)
                                : SearchForward(v.Bytes(), st.Bytes, st.FoldCase, from, progress);
  if (found.Outcome == SearchOutcome::Found) {
    v.Match = {found.Offset, st.Bytes.size()};
    v.Reveal(found.Offset, st.Bytes.size());
  } else if (found.Outcome == SearchOutcome::NotFound) {
    ui::ShowMessage(s, ui::Msg::FindDetail, {.detail = "\"" + st.Typed + "\""});
  }
}

void Help(Screen& sc) {
  Session& s = sc.s;
  static constexpr const char* kLines[] = {
      "\x18 \x19 PgUp PgDn    move by a row, by a screen",
      "Home End          the start, the end of the file",
      "\x1B \x1A ^\x1B ^\x1A         sideways (lines not wrapped)",
      "F2                wrap lines, or cut them",
      "F4                hex mode, or text mode",
      "F5                go to a line, 0x offset, or n%",
      "F7  \x18"
      "F7  \x92"
      "F7      search, next, previous",
      "F10 Esc           quit",
  };
  const int rows = static_cast<int>(std::size(kLines));
  // Centres the box a little above the middle but never on the status row: with 25 rows and 8
  // lines of help the top border is at row 7.
  const int x1 = 12, y1 = std::max(2, (s.screen.Video.ScreenRows - rows) / 2 - 1);
  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::HideCursor(s);
  {
    ui::Box box(s, {x1, y1, x1 + 55, y1 + rows + 1},
                {.title = " qxv ",
                 .fill = Slot(s, ui::Slot::DialogFill),
                 .frame = Slot(s, ui::Slot::DialogFrame)});
    for (int i = 0; i < rows; ++i)
      ui::PutText(s, kLines[i], y1 + 1 + i, x1 + 3, Slot(s, ui::Slot::DialogFill));
    ui::Present(s);
    platform::KeyPress k;
    // Whatever key closes the help is used up here and doesn't reach the viewer.
    while (!s.console.Closed() && !s.console.ReadKey(k, 200)) {
      if (s.console.TakeResize()) break;
    }
  }
  ui::RestoreCursor(s, cursor);
}

}  // namespace

void RunViewer(Session& s, Pages& pages, const std::string& title,
               const std::function<uint64_t()>& refreshSize) {
  ui::HideCursor(s);
  // The first screen row is the status line and the last is the key bar, which leaves the rows
  // between for the view.
  View v(pages, s.screen.Video.ScreenRows - 2);
  SearchState search;
  // The bar reads search.Typed through this reference, so search has to be declared before sc and
  // last as long.
  Screen sc{s, v, title, search.Typed};
  for (;;) {
    // Set again on each turn because a resize may have changed the number of rows.
    v.SetHeight(s.screen.Video.ScreenRows - 2);
    sc.layer = CurrentLayer(s);
    Draw(sc);
    uint8_t key = WaitKey(sc);
    namespace k = ui::key;
    switch (key) {
      case k::Esc:
      case k::F10:
        return;
      case kResized:
        ui::DetectVideo(s);
        s.prog.PanelBottomRow = std::max(s.screen.Video.ScreenRows / 2 + 3, 8);
        break;
      case k::Down:
        v.Down(1);
        break;
      case k::Up:
        v.Up(1);
        break;
      case k::PgDn:
      case k::Space:
        v.PageDown();
        break;
      case k::PgUp:
        v.PageUp();
        break;
      case k::Home:
      case k::CtrlHome:
      case k::CtrlPgUp:
        v.Home();
        break;
      case k::End:
      case k::CtrlEnd:
      case k::CtrlPgDn:
        // The file may have grown or shrunk since it was opened, so its size is asked for again
        // before jumping to the end. The callback is optional.
        if (refreshSize) {
          uint64_t size = refreshSize();
          if (size != pages.Size()) {
            pages.SetSize(size);
            // A line laid out while it was the last one ended at the old size, so the cached lines
            // can't be kept. This must come before End, which lays out lines again.
            v.Layout().Forget();
          }
        }
        v.End();
        break;
      case k::Left:
        v.Sideways(-1);
        break;
      case k::Right:
        v.Sideways(1);
        break;
      case k::CtrlLeft:
        v.Sideways(-20);
        break;
      case k::CtrlRight:
        v.Sideways(20);
        break;
      case k::F2:
        if (!v.Hex()) v.SetWrap(!v.Wrapped());
        break;
      case k::F4:
        v.SetHex(!v.Hex());
        break;
      case k::F1:
        Help(sc);
        break;
      case k::F5:
        GoTo(sc);
        break;
      case k::F7:
        Search(sc, search, false, true);
        break;
      case k::ShiftF7:
        Search(sc, search, false, false);
        break;
      case k::AltF7:
        Search(sc, search, true, false);
        break;
      default:
        break;
    }
  }
}

}  // namespace pellmar::qxv
