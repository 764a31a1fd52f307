// Screen primitives over the video buffer: text, attributes, boxes that save what lies
// beneath them, cursor shapes, region scrolling, sounds, colour slots and the console
// output that writes the DOS screen in teletype fashion.
//
// Coordinates are 1-based. Writes past the right edge continue on the next row, as in
// the text buffer; cells outside the screen are never saved or restored by a box.
#include "ui/screen.hpp"

#include <algorithm>

#include "session/session.hpp"

namespace pellmar::ui {

namespace {

using platform::Cell;
using platform::CursorShape;

// Frame characters: corners, horizontal and vertical lines.
struct FrameChars {
  uint8_t TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight;
};
constexpr FrameChars SingleFrame{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr FrameChars DoubleFrame{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

void PutChar(Session& s, int row, int column, uint8_t ch, uint8_t attr) {
  Cell& c = s.video.At(row, column);
  c.Ch = ch;
  c.Attr = attr;
}

// The save area of a box: the box itself, widened by the shadow.
struct Area {
  // Coordinates are inclusive at both ends, hence the + 1. A box from column 10, row 5 to column
  // 20, row 8 with a shadow has the save area 10..22 by 5..9, that is 13 x 5 = 65 cells.
  int X1, Y1, X2, Y2;
  int Width() const { return X2 - X1 + 1; }
  int Height() const { return Y2 - Y1 + 1; }
};
// OpenBox and CloseBox both derive the area here. They must agree on it, because saved cells carry
// no position and are matched by order alone.
Area SaveArea(int x1, int y1, int x2, int y2, bool shadow) {
  return shadow ? Area{x1, y1, x2 + 2, y2 + 1} : Area{x1, y1, x2, y2};
}

}  // namespace

uint8_t StartVideoMode(platform::ColorSupport colors) {
  switch (colors) {
    case platform::ColorSupport::Monochrome:
      return 7;
    case platform::ColorSupport::BlackAndWhite:
      return 2;
    case platform::ColorSupport::Color:
      break;
  }
  return 3;
}

int DetectedRows(Session& s) {
  int rows = s.console.Rows();
  // A terminal that reports no height counts as 25 rows. This has to come before the clamp, which
  // would turn 0 into 24.
  if (rows <= 0) rows = 25;
  rows = std::clamp(rows, 24, 50);  // 24 rows still hold the full-height layout
  // The limit applies after the clamp, so a RowLimit below 24 would win over the lower bound.
  if (s.screen.Video.RowLimit > 0) rows = std::min(rows, s.screen.Video.RowLimit);
  return rows;
}

void DetectVideo(Session& s) {
  VideoState& v = s.screen.Video;
  v.VideoMode = StartVideoMode(s.console.Colors());
  v.ScreenColumns = 80;
  const int rows = DetectedRows(s);
  v.ScreenRows = rows;
  v.Font8x8 = rows >= 43;
  v.AdapterKind = 4;
  // The buffer is resized only when the row count really changes, so detecting the same height
  // again does not touch it.
  if (s.video.Rows != rows) s.video.Resize(rows);
}

void InitScreen(Session& s) {
  VideoState& v = s.screen.Video;
  v.ScreenColumns = 80;
  DetectVideo(s);
  // The mask drops the top bit of the attribute found under the cursor: 0x9F becomes 0x1F.
  // DetectVideo must have run by now, since it may resize the buffer read here and sets the
  // VideoMode used below.
  v.CurrentAttr = s.video.At(s.video.CursorRow, s.video.CursorColumn).Attr & 0x7F;
  v.StartCursorColumn = s.video.CursorColumn;
  v.StartCursorRow = s.video.CursorRow;
  v.StartCursorShape = s.video.Shape;
  v.LineCursor = true;
  // Mode 7 gives ColorMode 0, mode 2 gives 1 and mode 3 gives 2. SelectAttributeMap reads the
  // result, so it comes last.
  v.ColorMode = v.VideoMode == 7 ? 0 : v.VideoMode == 2 ? 1 : 2;
  SelectAttributeMap(s);
}

void PutText(Session& s, std::string_view text, int row, int column, uint8_t attr) {
  for (char ch : text) PutChar(s, row, column++, static_cast<uint8_t>(ch), attr);
}

void PaintAttr(Session& s, int count, int row, int column, uint8_t attr) {
  for (int i = 0; i < count; ++i) s.video.At(row, column + i).Attr = attr;
}

std::string GetText(Session& s, int count, int row, int column) {
  // A negative count yields an empty string, and at most 255 characters are read.
  count = std::clamp(count, 0, 255);
  std::string r;
  r.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) r += static_cast<char>(s.video.At(row, column + i).Ch);
  return r;
}

void PutMarkedText(Session& s, std::string_view text, int row, int column,
                   const std::array<uint8_t, 4>& attrs) {
  // Stack of (code, attribute); the bottom entry is (0, attribute 0) and never leaves.
  struct Entry {
    uint8_t Code, Attr;
  };
  // Bytes 1 to 3 switch attributes and take up no column. In "\1a\2b\2c" the a gets attrs[1] and
  // the b attrs[2]; the second \2 pops both entries, so the c is back at attrs[0]. Code 0 is never
  // matched, which keeps the bottom entry in place and back() valid.
  std::vector<Entry> stack{{0, attrs[0]}};
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 1 && b <= 3) {
      if (stack.back().Code != b) {
        stack.push_back({b, attrs[b]});
      } else {
        // Closing ends this switch and the one open beneath it.
        stack.pop_back();
        if (stack.size() > 1) stack.pop_back();
      }
      continue;
    }
    PutChar(s, row, column++, b, stack.back().Attr);
  }
}

void PutVisibleText(Session& s, std::string_view text, int row, int column, uint8_t attr,
                    uint8_t controlAttr) {
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    // Control bytes appear as the character 64 places higher in the second attribute: byte 1 shows
    // as A, byte 27 as [.
    if (b < 32)
      PutChar(s, row, column++, static_cast<uint8_t>(b + 64), controlAttr);
    else
      PutChar(s, row, column++, b, attr);
  }
}

void FillBox(Session& s, int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PutChar(s, y, x, ' ', attr);
}

void ShadeCell(Session& s, int row, int column, uint8_t attr) {
  if (s.video.Inside(row, column)) s.video.At(row, column).Attr = attr;
}

// The handle should not hold an open box: its saved cells are replaced here, and what lay beneath
// the earlier box would be lost. Saving comes before any drawing, or the box would save itself.
// The result is true on every path.
bool OpenBox(Session& s, BoxHandle& handle, Rect area, const BoxLook& look) {
  const int x1 = area.X1, y1 = area.Y1, x2 = area.X2, y2 = area.Y2;
  const bool shadow = look.shadow, framed = look.framed;
  const uint8_t fillAttr = look.fill, frameAttr = look.frame;
  // Save what lies beneath, row by row; cells off the screen keep a blank place.
  Area a = SaveArea(x1, y1, x2, y2, shadow);
  handle.Cells.assign(static_cast<size_t>(std::max(a.Width(), 0)) * std::max(a.Height(), 0),
                      Cell{});
  // The index also advances for cells off the screen, so CloseBox can walk the same area and find
  // each cell at the same place.
  size_t i = 0;
  for (int y = a.Y1; y <= a.Y2; ++y)
    for (int x = a.X1; x <= a.X2; ++x, ++i)
      if (s.video.Inside(y, x)) handle.Cells[i] = s.video.At(y, x);
  handle.Open = true;
  handle.Area = area;
  handle.Shadow = shadow;

  FillBox(s, x1, y1, x2, y2, fillAttr);

  const FrameChars& f = shadow ? SingleFrame : DoubleFrame;
  // With a shadow the frame sits one column inside the box on the left and right, leaving a blank
  // margin; without one it runs along the edge.
  int fx1 = shadow ? x1 + 1 : x1;
  int fx2 = shadow ? x2 - 1 : x2;
  if (framed) {
    PutChar(s, y1, fx1, f.TopLeft, frameAttr);
    for (int x = fx1 + 1; x < fx2; ++x) PutChar(s, y1, x, f.Horizontal, frameAttr);
    PutChar(s, y1, fx2, f.TopRight, frameAttr);
    for (int y = y1 + 1; y < y2; ++y) {
      // With a shadow, the top and left sides take the frame attribute and the right and bottom
      // sides the fill attribute. Without one, the left side takes the fill attribute too.
      PutChar(s, y, fx1, f.Vertical, shadow ? frameAttr : fillAttr);
      PutChar(s, y, fx2, f.Vertical, fillAttr);
    }
    PutChar(s, y2, fx1, f.BottomLeft, frameAttr);
    for (int x = fx1 + 1; x < fx2; ++x) PutChar(s, y2, x, f.Horizontal, fillAttr);
    PutChar(s, y2, fx2, f.BottomRight, fillAttr);
  }

  std::string t(look.title);
  size_t b = t.find_first_not_of(' ');
  // An empty or all-blank title is skipped, leaving the top frame line whole.
  if (b != std::string::npos) {
    t = t.substr(b, t.find_last_not_of(' ') - b + 1);
    // The five columns held back leave space for the corners and the blanks around the title. For
    // a shadowed box from column 10 to 31 the frame spans 11..30 and room is 14; "Setup" becomes 7
    // characters with its blanks, start is 10 + 13 / 2 = 16, and the text covers columns 17..23.
    int room = std::max(fx2 - fx1 - 5, 0);
    t = " " + t.substr(0, static_cast<size_t>(room)) + " ";
    int len = static_cast<int>(t.size());
    int start = fx1 - 1 + (fx2 + 1 - fx1 - len) / 2;
    PutText(s, t, y1, start + 1, frameAttr);
    if (framed) {
      PutChar(s, y1, start, f.Horizontal, frameAttr);
      PutChar(s, y1, start + len + 1, f.Horizontal, frameAttr);
    }
  }

  if (shadow) {
    const VideoState& v = s.screen.Video;
    uint8_t shade = v.ColorMode == 0 ? 7 : 8;
    // The shadow lies two columns to the right and one row down, and changes attributes only, so
    // the text beneath stays readable. On 80 columns the min stops this strip at column 80 even
    // when x2 is 79 or 80.
    if (y2 < v.ScreenRows)
      for (int x = x1 + 2; x <= std::min(x2, v.ScreenColumns - 2) + 2; ++x)
        ShadeCell(s, y2 + 1, x, shade);
    for (int y = y1 + 1; y <= y2; ++y) {
      // The two side columns are tested separately: with 80 columns, a box ending at 79 gets one
      // shadow column and a box ending at 80 none.
      if (x2 < v.ScreenColumns) ShadeCell(s, y, x2 + 1, shade);
      if (x2 < v.ScreenColumns - 1) ShadeCell(s, y, x2 + 2, shade);
    }
  }
  return true;
}

void CloseBox(Session& s, BoxHandle& handle) {
  // A second close does nothing, which lets ~Box run after an explicit Close.
  if (!handle.Open) return;
  const Rect& r = handle.Area;
  Area a = SaveArea(r.X1, r.Y1, r.X2, r.Y2, handle.Shadow);
  size_t i = 0;
  for (int y = a.Y1; y <= a.Y2; ++y)
    for (int x = a.X1; x <= a.X2; ++x, ++i)
      if (i < handle.Cells.size() && s.video.Inside(y, x)) s.video.At(y, x) = handle.Cells[i];
  handle.Cells.clear();
  handle.Open = false;
}

// The handle belongs to the caller and must outlive this Box, whose destructor still uses it.
Box::Box(Session& s, BoxHandle& handle, Rect area, const BoxLook& look) : s_(s), handle_(&handle) {
  OpenBox(s, handle, area, look);
}

Box::Box(Session& s, Rect area, const BoxLook& look) : s_(s), handle_(&own_) {
  OpenBox(s, own_, area, look);
}

Box::~Box() { Close(); }

void Box::Close() { CloseBox(s_, *handle_); }

void ScrollUp(Session& s, int x1, int y1, int x2, int y2, int lines) {
  uint8_t attr = s.screen.Video.CurrentAttr;
  int height = y2 - y1 + 1;
  // A line count of zero or less, or one that covers the whole region, blanks the region instead
  // of moving it.
  if (height <= 1 || lines <= 0 || lines >= height) {
    FillBox(s, x1, y1, x2, y2, attr);
    return;
  }
  // Rows are copied from the top down, so each source row is read before it is overwritten.
  // Scrolling rows 1..25 by one moves 2..25 to 1..24 and blanks row 25.
  for (int y = y1; y <= y2 - lines; ++y)
    for (int x = x1; x <= x2; ++x) s.video.At(y, x) = s.video.At(y + lines, x);
  FillBox(s, x1, y2 - lines + 1, x2, y2, attr);
}

void ScrollDown(Session& s, int x1, int y1, int x2, int y2, int lines) {
  uint8_t attr = s.screen.Video.CurrentAttr;
  int height = y2 - y1 + 1;
  if (height <= 1 || lines <= 0 || lines >= height) {
    FillBox(s, x1, y1, x2, y2, attr);
    return;
  }
  // The copy runs from the bottom up for the same reason; the other order would repeat the top
  // rows down the region.
  for (int y = y2; y >= y1 + lines; --y)
    for (int x = x1; x <= x2; ++x) s.video.At(y, x) = s.video.At(y - lines, x);
  FillBox(s, x1, y1, x2, y1 + lines - 1, attr);
}

void FieldCursor(Session& s) {
  if (s.screen.Video.LineCursor)
    ThinCursor(s);
  else
    FullCursor(s);
}
void ThinCursor(Session& s) { s.video.Shape = CursorShape::Line; }
void FullCursor(Session& s) { s.video.Shape = CursorShape::Block; }
void HalfCursor(Session& s) { s.video.Shape = CursorShape::Half; }
void HideCursor(Session& s) { s.video.Shape = CursorShape::Hidden; }

SavedCursor SaveCursor(Session& s) {
  return SavedCursor{s.video.CursorColumn, s.video.CursorRow, s.video.Shape};
}

void RestoreCursor(Session& s, const SavedCursor& c) {
  s.video.Shape = c.Shape;
  // Going through GotoXY keeps the cursor on the screen if the buffer has shrunk since it was
  // saved.
  GotoXY(s, c.Column, c.Row);
}

void GotoXY(Session& s, int column, int row) {
  s.video.CursorColumn = std::clamp(column, 1, s.video.Columns);
  s.video.CursorRow = std::clamp(row, 1, s.video.Rows);
}

void Chime(Session& s) { s.console.Beep(platform::Sound::Chime); }
void ErrorBuzz(Session& s) { s.console.Beep(platform::Sound::ErrorBuzz); }
void Click(Session& s) { s.console.Beep(platform::Sound::Click); }

// The index is the mark code PutMarkedText looks up: entry 0 for unmarked text, 1 to 3 for text
// switched by those bytes.
std::array<uint8_t, 4> NormalQuartet(const ScreenState& st) {
  return {SlotColor(st, Slot::CursorBar), SlotColor(st, Slot::MenuItem), SlotColor(st, Slot::Entry),
          SlotColor(st, Slot::PanelText)};
}
std::array<uint8_t, 4> BarQuartet(const ScreenState& st) {
  return {SlotColor(st, Slot::DialogFrame), SlotColor(st, Slot::MenuItem),
          SlotColor(st, Slot::Entry), SlotColor(st, Slot::HotLetter)};
}
std::array<uint8_t, 4> HelpQuartet(const ScreenState& st) {
  return {SlotColor(st, Slot::Help0), SlotColor(st, Slot::Help1), SlotColor(st, Slot::Help2),
          SlotColor(st, Slot::Help3)};
}

void SelectAttributeMap(Session& s) {
  s.screen.Colors = s.hooks.BuiltInColorSet(std::clamp(s.screen.Video.ColorMode, 0, 2));
  // MarkAttrs holds copies of slot colours, so it must be loaded again whenever Colors changes. A
  // bar or help quartet in force is replaced by the normal one.
  LoadNormalQuartet(s);
}
void LoadNormalQuartet(Session& s) { s.screen.MarkAttrs = NormalQuartet(s.screen); }
void LoadBarQuartet(Session& s) { s.screen.MarkAttrs = BarQuartet(s.screen); }
void LoadHelpQuartet(Session& s) { s.screen.MarkAttrs = HelpQuartet(s.screen); }

// This only sets the flags and returns, so the code after a call still runs.
void Terminate(Session& s, int exitCode) {
  s.video.Shape = s.screen.Video.StartCursorShape;
  s.prog.Ending = true;
  s.prog.ExitCode = exitCode;
}

void WriteConsole(Session& s, std::string_view text) {
  platform::VideoBuffer& v = s.video;
  uint8_t attr = s.screen.Video.CurrentAttr;
  // A line feed keeps the column; only CR, or a wrap, returns to column 1. On the last row the
  // whole buffer scrolls instead.
  auto lineFeed = [&] {
    if (v.CursorRow < v.Rows) {
      ++v.CursorRow;
    } else {
      ScrollUp(s, 1, 1, v.Columns, v.Rows, 1);
    }
  };
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    switch (b) {
      case '\r':
        v.CursorColumn = 1;
        break;
      case '\n':
        lineFeed();
        break;
      case '\b':
        if (v.CursorColumn > 1) --v.CursorColumn;
        break;
      case '\a':
        Click(s);
        break;
      case '\t':
        // At least one blank is written, so a tab at a stop moves on to the next: column 9 goes to
        // 17. From column 73 of 80 the blanks reach column 80 and the cursor wraps.
        do {
          PutChar(s, v.CursorRow, v.CursorColumn, ' ', attr);
          ++v.CursorColumn;
        } while ((v.CursorColumn - 1) % 8 != 0 && v.CursorColumn <= v.Columns);
        if (v.CursorColumn > v.Columns) {
          v.CursorColumn = 1;
          lineFeed();
        }
        break;
      default:
        PutChar(s, v.CursorRow, v.CursorColumn, b, attr);
        // The wrap happens at once, so the cursor never rests past the edge; a character written
        // in the bottom right corner scrolls the screen immediately.
        if (++v.CursorColumn > v.Columns) {
          v.CursorColumn = 1;
          lineFeed();
        }
    }
  }
}

void Present(Session& s) { s.console.Present(s.video); }

}  // namespace pellmar::ui
