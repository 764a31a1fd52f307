// The panel window and its cursor. A position is (Row, Column) inside the window whose
// first entry is Top; entry = Top + (Column - 1) x RowsPerColumn + Row - 1. Brief mode
// scrolls by whole columns, full mode by lines.
#include "panels/cursor.hpp"

#include <algorithm>

#include "panels/display.hpp"
#include "panels/scan.hpp"
#include "session/session.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {

namespace {

// The floor of 1 keeps the divisions and remainders by the row count defined while RowsPerColumn
// is still zero.
int Rows(const PanelState& p) { return std::max(1, p.RowsPerColumn); }
int Columns(const PanelState& p) { return std::max(1, p.Columns); }
int Page(const PanelState& p) { return Rows(p) * Columns(p); }
int IndexAt(const PanelState& p, int row, int column) {
  return p.Top + (column - 1) * Rows(p) + row - 1;
}

}  // namespace

// In brief mode the last window starts on a column boundary, so its last column may be part empty.
// With 55 entries in 3 columns of 10 rows, Top comes to 26, the remainder 5 adds 5 more, and the
// window shows 31 to 55.
int MaxTop(const PanelState& p) {
  const int rows = Rows(p);
  if (Page(p) >= p.Count) return 1;
  int top = p.Count - Page(p) + 1;
  if (!p.FullMode && p.Count % rows != 0) top += rows - p.Count % rows;
  return top;
}

// Each cursor command changes Row, Column and Top freely and relies on this to make them valid and
// to derive Current. The loop walks back through empty positions: with 25 entries, 10 rows and Top
// 1, Row 8 of Column 3 would be entry 28, so Row drops to 5.
void Normalise(PanelState& p) {
  const int rows = Rows(p);
  p.Row = std::clamp(p.Row, 1, rows);
  p.Column = std::clamp(p.Column, 1, Columns(p));
  p.Top = std::max(1, p.Top);
  while (IndexAt(p, p.Row, p.Column) > p.Count) {
    if (p.Row > 1) {
      --p.Row;
    } else if (p.Column > 1) {
      --p.Column;
      p.Row = rows;
    } else {
      // Top is not lowered here. An empty list therefore ends with Current at 1 although Count is
      // 0, and the drawing code has to check for that.
      break;
    }
  }
  p.Current = (p.Column - 1) * rows + p.Top + p.Row - 1;
}

void CursorUp(PanelState& p) {
  if (p.FullMode) {
    if (p.Current > 1) {
      if (p.Row > 1)
        --p.Row;
      else
        --p.Top;
    }
  } else if (p.Row >= 2) {
    --p.Row;
  } else if (p.Column == 1) {
    if (p.Top > 1) {
      // The window moves back one column and the cursor goes to the bottom row, so it lands on the
      // entry just before the old one.
      p.Top = std::max(1, p.Top - Rows(p));
      p.Row = Rows(p);
    }
  } else {
    --p.Column;
    p.Row = Rows(p);
  }
  Normalise(p);
}

void CursorDown(PanelState& p) {
  if (p.FullMode) {
    if (p.Current < p.Count) {
      if (p.Row < Rows(p))
        ++p.Row;
      else
        ++p.Top;
    }
  } else if (p.Row + 1 <= Rows(p)) {
    // Normalise keeps the cursor on the last entry when that row is empty.
    ++p.Row;
  } else if (p.Column == Columns(p)) {
    // Scrolling forward at the end would put the cursor back to the column's first row.
    if (p.Top < MaxTop(p)) {
      // Column stays at the last one while the list moves under it. With 10 rows and 3 columns the
      // cursor goes from entry 30 (Top 1, Row 10) to entry 31 (Top 11, Row 1).
      p.Top = std::min(p.Top + Rows(p), MaxTop(p));
      p.Row = 1;
    }
  } else if (IndexAt(p, p.Row, p.Column) < p.Count) {
    ++p.Column;
    p.Row = 1;
  }
  Normalise(p);
}

// Row and Column are kept while the window can still scroll; only on the first page does the
// cursor itself jump to the first entry.
void CursorPageUp(PanelState& p) {
  if (p.Top > 1) {
    p.Top = std::max(1, p.Top - Page(p));
  } else {
    p.Row = 1;
    p.Column = 1;
  }
  Normalise(p);
}

void CursorPageDown(PanelState& p) {
  const int maxTop = MaxTop(p);
  if (p.Top < maxTop) {
    p.Top = std::min(p.Top + Page(p), maxTop);
  } else if (IndexAt(p, p.Row, p.Column) < p.Count) {
    // On the last page the cursor aims at the bottom right corner, and Normalise brings it back to
    // the last entry.
    p.Row = Rows(p);
    p.Column = Columns(p);
  }
  Normalise(p);
}

void CursorHome(PanelState& p) {
  p.Top = p.Row = p.Column = 1;
  Normalise(p);
}

void CursorEnd(PanelState& p) {
  p.Top = MaxTop(p);
  p.Row = Rows(p);
  p.Column = Columns(p);
  Normalise(p);
}

void CursorLeft(PanelState& p) {
  if (p.FullMode) return CursorHome(p);
  if (p.Column > 1) {
    --p.Column;
  } else if (p.Top == 1) {
    return CursorHome(p);
  } else {
    p.Top = std::max(1, p.Top - Rows(p));
  }
  Normalise(p);
}

void CursorRight(PanelState& p) {
  if (p.FullMode) return CursorEnd(p);
  const int here = IndexAt(p, p.Row, p.Column);
  // The cursor changes column only if an entry exists at the same row there. With 25 entries and
  // 10 rows, entry 18 has no neighbour at 28, so the next branch goes to the end of the list
  // instead.
  if (p.Column < Columns(p) && here + Rows(p) <= p.Count) {
    ++p.Column;
  } else if (here > p.Count - Rows(p)) {
    return CursorEnd(p);
  } else {
    p.Top = std::min(p.Top + Rows(p), MaxTop(p));
  }
  Normalise(p);
}

bool CursorCommand(PanelState& p, int keyCode) {
  switch (keyCode) {
    case ui::key::Home:
      CursorHome(p);
      return true;
    case ui::key::Up:
      CursorUp(p);
      return true;
    case ui::key::PgUp:
      CursorPageUp(p);
      return true;
    case ui::key::Left:
      CursorLeft(p);
      return true;
    case ui::key::Right:
      CursorRight(p);
      return true;
    case ui::key::End:
      CursorEnd(p);
      return true;
    case ui::key::Down:
      CursorDown(p);
      return true;
    case ui::key::PgDn:
      CursorPageDown(p);
      return true;
    default:
      return false;
  }
}

// Computes RowsPerColumn, Top, Row and Column from Current.
void ComputeWindow(Session& s, PanelState& p) {
  // The list has PanelBottomRow - 4 rows, and a shorter list shrinks the column to its own length.
  // This must be set before MaxTop, which reads it.
  p.RowsPerColumn = std::max(1, std::min(s.prog.PanelBottomRow - 4, p.Count));
  const int rows = p.RowsPerColumn;
  const int maxTop = MaxTop(p);
  if (p.Current < 1 || p.Current > p.Count) {
    p.Current = 1;
    p.Top = 1;
  }
  // A Top left over from a longer list would leave the window partly empty.
  p.Top = std::clamp(p.Top, 1, std::min(p.Current, maxTop));
  if (p.Current >= p.Top + Page(p)) {
    // The smallest Top that shows Current is rounded up to a column start in brief mode. With 10
    // rows, 3 columns and Current 47, Top becomes 18, then 21, which gives Row 7 and Column 3.
    p.Top = p.Current - Page(p) + 1;
    if (!p.FullMode) p.Top = (p.Top - 1 + rows - 1) / rows * rows + 1;
  }
  p.Row = (p.Current - p.Top) % rows + 1;
  p.Column = (p.Current - p.Top) / rows + 1;
}

void PlaceWindow(Session& s, int n, bool drawCursor, bool drawList) {
  if (OwnedByOtherMode(s, n)) return;
  PanelState& p = s.panel[static_cast<size_t>(n)];
  if (s.loop.Redraw) {
    ComputeWindow(s, p);
    if (p.Top != p.PrevTop || p.FullRedraw) {
      if (p.FullRedraw) {
        // The separator strings cover the full width of the list, so they go first and the entries
        // are drawn over them.
        DrawSeparators(s, n);
        p.FullRedraw = false;
      }
      if (drawList) DrawList(s, n);
    } else if (p.Current != p.PrevCurrent && drawList) {
      // Without scrolling, only the entry the cursor left is repainted. The previous values must
      // be read here before they are replaced below.
      DrawEntry(s, n, p.PrevCurrent, p.PrevRow, p.PrevColumn, PanelSlot(s, n, ui::Slot::Entry),
                false);
    }
    p.PrevTop = p.Top;
    p.PrevCurrent = p.Current;
    p.PrevRow = p.Row;
    p.PrevColumn = p.Column;
  }
  if (drawCursor) {
    if (s.loop.Interactive) {
      // The order matters: drawing the entry fills the attribute and time texts that the marks
      // use, and the host name then covers the whole header row.
      DrawEntry(s, n, p.Current, p.Row, p.Column, PanelSlot(s, n, ui::Slot::CursorBar), true);
      if (!p.FullMode) DrawHeaderMarks(s, n, p.CurrentAttrText, p.CurrentTimeText);
      DrawHostNameHeader(s, n);
    } else if (!p.FullMode) {
      DrawHeaderMarks(s, n, "", "");
    }
  }
}

void MoveCursorTo(Session& s, int n, int index) {
  PanelState& p = s.panel[static_cast<size_t>(n)];
  // The inner maximum keeps the clamp's bounds in order when the list is empty.
  p.Current = std::clamp(index, 1, std::max(1, p.Count));
  p.Top = 1;
  ComputeWindow(s, p);
}

void RedrawPanel(Session& s, int n) {
  if (OwnedByOtherMode(s, n)) return;
  PanelState& p = s.panel[static_cast<size_t>(n)];
  if (!p.Visible) return;
  p.FullRedraw = true;
  const bool redraw = s.loop.Redraw;
  // PlaceWindow skips the list while Redraw is off, so the flag is forced on for this call and put
  // back afterwards.
  s.loop.Redraw = true;
  PlaceWindow(s, n, false, true);
  s.loop.Redraw = redraw;
  DrawInfoLine(s, n);
}

}  // namespace pellmar::panels
