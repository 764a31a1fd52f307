// Drawing the editor: the text lines of the window, the status line of each kind, the
// border hints of the framed kinds and the status messages on the bottom row.
#include <algorithm>

#include "editor/editor_impl.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

using ui::EditorKind;
using ui::PadRight;
using ui::Slot;

namespace {
uint8_t Color(const Session& s, Slot slot) { return ui::SlotColor(s.screen, slot); }
}  // namespace

namespace {

// Depends on the order of EditorKind: TreeList and every kind after it count as framed, so moving
// an enumerator changes which windows get the frame colours.
bool FrameColours(const Editor& e) {
  return static_cast<int>(e.kind) >= static_cast<int>(EditorKind::TreeList);
}

// Cuts after the last backslash or colon, so a drive-relative name such as C:NOTES.TXT also gives
// NOTES.TXT.
std::string FileNamePart(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The result is exactly width characters, which keeps the status fields after it from shifting as
// numbers grow.
std::string Field(int value, int width) {
  return PadRight(std::to_string(value), width).substr(0, static_cast<size_t>(width));
}

}  // namespace

void DrawLine(Editor& e, int n) {
  Session& s = e.s;
  const auto& st = s.editor;
  int row = e.firstRow + n - e.top;
  if (row < e.firstRow || row > e.lastRow) return;
  int width = e.Width();
  bool exists = n >= 1 && n <= e.buf.LineCount();
  std::string_view t = exists ? e.LineText(n) : std::string_view{};
  std::string shown;
  // Text that ends at or before the scroll offset leaves shown empty; without the test, substr
  // would throw for an offset beyond the end.
  if (static_cast<int>(t.size()) > e.hscroll)
    shown = std::string(t.substr(static_cast<size_t>(e.hscroll), static_cast<size_t>(width)));
  char fill = (!st.PlainDisplay && e.FullScreen()) ? '\xB0' : ' ';
  shown.append(static_cast<size_t>(width) - shown.size(), fill);

  uint8_t attr = Color(s, FrameColours(e) ? Slot::EditorFrameText : Slot::EditorText);
  if (e.buf.Block.Visible() && n >= e.buf.Block.Begin && n <= e.buf.Block.End)
    attr = Color(s, Slot::EditorBlock);
  // The mark is read from the unscrolled line, so the colour stays when the window is scrolled
  // sideways.
  if (st.TodoFileMode && !t.empty()) {
    if (t[0] == '-') attr = Color(s, Slot::TodoDone);
    if (t[0] == '=') attr = Color(s, Slot::TodoHeading);
  }
  if (e.kind == EditorKind::MenuSelect && n == e.line) attr = Color(s, Slot::EditorCursorLine);
  uint8_t control = Color(s, Slot::ControlChar);
  if (!st.PlainDisplay && control != attr) {
    ui::PutVisibleText(s, shown, row, e.firstCol, attr, control);
  } else {
    ui::PutText(s, shown, row, e.firstCol, attr);
  }
  if (e.kind == EditorKind::MenuSelect && !t.empty() && e.hscroll == 0) {
    // The first character of a menu line is its hot letter.
    ui::PaintAttr(s, 1, row, e.firstCol,
                  Color(s, n == e.line ? Slot::MenuBarHot : Slot::HotLetter));
  }
  if (e.kind == EditorKind::TreeList && n == e.line) {
    // Skips the indentation and branch characters so that the highlight starts at the name. The
    // explicit length 4 must match the number of characters in the set.
    size_t b = t.find_first_not_of(std::string_view(" \xB3\xC0\xC3", 4));
    if (b != std::string_view::npos && static_cast<int>(b) >= e.hscroll) {
      int col = e.firstCol + static_cast<int>(b) - e.hscroll;
      int len = std::min<int>(static_cast<int>(t.size() - b), e.lastCol - col + 1);
      ui::PaintAttr(s, len, row, col, Color(s, Slot::EditorCursorLine));
      // The part of the name matching the typed prefix is repainted with the attribute's top bit
      // set, so it must come after the cursor colour; it never runs past the highlighted part.
      int typed = std::min<int>(static_cast<int>(e.treePrefix.size()), len);
      if (typed > 0)
        ui::PaintAttr(s, typed, row, col,
                      static_cast<uint8_t>(Color(s, Slot::EditorCursorLine) | 0x80));
    }
  }
}

void DrawWindow(Editor& e) {
  for (int n = e.top; n < e.top + e.Height(); ++n) DrawLine(e, n);
}

void DrawStatusLine(Editor& e) {
  Session& s = e.s;
  const auto& st = s.editor;
  std::string name = PadRight(FileNamePart(e.fileName), 12).substr(0, 12);
  std::string star = e.Modified() ? "*" : " ";
  int col = e.column;
  std::string_view t = e.cur;
  // The column is 1-based, and a cursor beyond the end of the line shows 0. The unsigned cast
  // keeps characters above 127 from showing as negative.
  int chr =
      col <= static_cast<int>(t.size()) ? static_cast<uint8_t>(t[static_cast<size_t>(col - 1)]) : 0;
  std::string rowCol = "Row:" + Field(e.line, 5) + "Col:" + Field(col, 3) + " Chr:" + Field(chr, 3);
  std::string line;
  if (st.LogFileMode || st.TodoFileMode) {
    line = PadRight(st.LogFileMode ? " NETWORK LOG FILE" : " PERSONAL TODO FILE", 80);
    ui::PutText(s, line, e.statusRow, 1, Color(s, Slot::EditorStatus));
    return;
  }
  switch (e.kind) {
    case EditorKind::FullEdit: {
      int pct = e.buf.LineCount() > 0 ? e.line * 100 / e.buf.LineCount() : 100;
      // The buffer still holds the line as fetched, so the edit in progress is added as a
      // difference: 10 characters grown to 14 add 4.
      long growth = static_cast<long>(e.cur.size()) - static_cast<long>(e.fetched.size());
      long kb = (static_cast<long>(e.buf.Length()) - 1 + growth) / 1024;
      // Each switched-off flag is replaced by blanks of the same width, so the fields to its right
      // stay in place.
      line = star + name + " " + PadRight(std::to_string(pct) + "%", 4) +
             (e.buf.Block.Visible() ? "Blk" : "   ") + " " + (st.InsertMode ? "Ins" : "   ") + " " +
             (st.AutoIndent ? "Ind" : "   ") + " " + "Tab:" + std::to_string(st.TabWidth % 10) +
             " " + (st.WordWrap ? "Wrp:" + ui::TwoDigits(st.RightMargin) : "      ") + " " +
             rowCol + " KB:" + Field(static_cast<int>(kb), 2);
      ui::PutText(s, PadRight(line, 80), e.statusRow, 1, Color(s, Slot::EditorStatus));
      return;
    }
    case EditorKind::View:
      // The 19 spaces make the row and column fields start at column 44, the same place as in the
      // FullEdit line.
      line = star + name + "  " + (e.partial ? "{partial}" : "         ") + std::string(19, ' ') +
             rowCol + "  View";
      ui::PutText(s, PadRight(line, 80), e.statusRow, 1, Color(s, Slot::EditorStatus));
      return;
    default:
      break;
  }
  int left = e.winLeft, width = e.winRight - e.winLeft + 1;
  std::string title;
  char frame = '\xCD';
  if (e.kind == EditorKind::TreeList && e.treeTitle) {
    // The two corners take the other columns. Padding and cutting here keeps the right corner in
    // place whatever length the callback returns.
    std::string inner = PadRight(e.treeTitle(e.line, width - 2), width - 2)
                            .substr(0, static_cast<size_t>(width - 2));
    ui::PutText(s, "\xC9" + inner + "\xBB", e.statusRow, left, Color(s, Slot::DialogFrame));
    return;
  }
  if (e.kind == EditorKind::TreeList) {
    std::string dir;
    (void)s.dos.GetCurDir(0, dir);  // an empty title when there is none
    title = " " + ui::CutMiddle(dir, width - 6) + " ";
  } else if (e.kind == EditorKind::WindowEdit) {
    title = " " + FileNamePart(e.fileName) + " ";
  } else {
    title = st.LocalMenu ? " User Local Menu " : " User Main Menu ";
  }
  int inner = width - 2;
  // An odd remainder goes to the right: an inner width of 39 and a 16-character title leave 23,
  // split 11 and 12. The lower bound of 0 matters because a negative count would become a huge
  // size_t.
  int pad = std::max(0, inner - static_cast<int>(title.size()));
  line = std::string(1, '\xC9') + std::string(static_cast<size_t>(pad / 2), frame) + title +
         std::string(static_cast<size_t>(pad - pad / 2), frame) + '\xBB';
  ui::PutText(s, line.substr(0, static_cast<size_t>(width)), e.statusRow, left,
              Color(s, Slot::DialogFrame));
}

// Draws the bottom border just below the text, with the kind's key hints set into it. Full-screen
// kinds have no frame and return at once.
void DrawFrame(Editor& e) {
  if (e.FullScreen()) return;
  Session& s = e.s;
  struct Hint {
    const char* key;
    const char* label;
  };
  std::vector<Hint> hints;
  switch (e.kind) {
    case EditorKind::WindowEdit:
      // The key's two characters are separate literals because C is a hex digit and would
      // otherwise be read as part of the escape.
      hints = {{"F1", "Help"},
               {"F2", "Save"},
               {"\x92"
                "C",
                "CtrLine"},
               {"F10", "Cancel"}};
      break;
    case EditorKind::TreeList:
      hints = {{"F1", "Help"}, {"F2", "Find"}, {"F3", "Next"}, {"F5", "Make"}};
      break;
    case EditorKind::MenuSelect:
      hints = {{"F1", "Help"}, {"F4", "Edit"}, {"F10", "Cancel"}};
      break;
    default:
      hints = {{"F1", "Help"}, {"F2", "Save"}, {"F10", "Quit"}};
      break;
  }
  int left = e.winLeft, right = e.winRight, row = e.lastRow + 1;
  uint8_t frame = Color(s, Slot::DialogFrame), key = Color(s, Slot::KeyNumber);
  std::string line =
      std::string(1, '\xC8') + std::string(static_cast<size_t>(right - left - 1), '\xCD') + '\xBC';
  ui::PutText(s, line, row, left, frame);
  // Each key is followed by its label, as on the key bar, and one frame character apart
  // from the next, so that all of them fit the narrow tree and description windows.
  int col = left + 2;
  for (const Hint& h : hints) {
    std::string k = h.key, l = h.label;
    // Stops at the first hint that would reach the corner at right. With right 40 and col 34, a
    // six-character hint ends on column 39 and fits, but a seven-character one does not.
    if (col + static_cast<int>(k.size() + l.size()) > right) break;
    ui::PutText(s, k, row, col, key);
    col += static_cast<int>(k.size());
    ui::PutText(s, l, row, col, frame);
    col += static_cast<int>(l.size()) + 1;
  }
}

// Borrows the key bar's row for the message, so framed windows, which return early, neither show
// it nor wait for a key.
void StatusMessage(Editor& e, const std::string& text, bool wait) {
  if (!e.FullScreen()) return;
  Session& s = e.s;
  int row = s.screen.Video.ScreenRows;
  ui::PutText(s, PadRight(text, 80).substr(0, 80), row, 1, Color(s, Slot::EditorStatus));
  if (wait) {
    ui::Click(s);
    ui::WaitKey(s, false);
  }
  // The message has overwritten the bar, so the remembered state no longer matches the screen and
  // must be cleared before FKeyBar draws.
  s.input.BarStateShown.reset();
  ui::FKeyBar(s, ui::BarState::Plain);
}

// Copies the block and search state into the input state that the key bar's labels depend on. The
// shown state is cleared only when a flag differs, so calls without a change cause no redraw; the
// drawing itself is left to others.
void UpdateBarFlags(Editor& e) {
  auto& in = e.s.input;
  bool marked = e.buf.Block.Defined(), hidden = e.buf.Block.Defined() && e.buf.Block.Hidden;
  bool find = !e.s.editor.LastFind.empty();
  if (marked != in.EditorBlockMarked || hidden != in.EditorBlockHidden ||
      find != in.EditorFindText) {
    in.EditorBlockMarked = marked;
    in.EditorBlockHidden = hidden;
    in.EditorFindText = find;
    in.BarStateShown.reset();  // the labels change: draw the bar again
  }
}

}  // namespace pellmar::editor
