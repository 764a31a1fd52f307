// The panel window and cursor: PlaceWindow computes Top, Row and Column from Current and
// redraws what changed; the cursor commands move (Row, Column, Top) and end in Normalise,
// which backs the cursor onto an existing entry and sets Current.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

struct PanelState;

// The greatest useful Top for the panel's current RowsPerColumn and Columns.
int MaxTop(const PanelState& p);
// Computes the window from Current (when s.loop.Redraw is set) and draws the list and
// the cursor bar as asked.
void PlaceWindow(Session& s, int n, bool drawCursor, bool drawList);
// Computes RowsPerColumn, Top, Row and Column from Current (no drawing).
void ComputeWindow(Session& s, PanelState& p);
// Puts the cursor on entry `index` (1 to Count) as if moved there from the top, without
// drawing; the next PlaceWindow shows it.
void MoveCursorTo(Session& s, int n, int index);

// Draws panel n's separators, whole list and information line again (no cursor bar),
// after tagging or a change of display mode.
void RedrawPanel(Session& s, int n);

void Normalise(PanelState& p);
void CursorUp(PanelState& p);
void CursorDown(PanelState& p);
void CursorPageUp(PanelState& p);
void CursorPageDown(PanelState& p);
void CursorHome(PanelState& p);
void CursorEnd(PanelState& p);
void CursorLeft(PanelState& p);
void CursorRight(PanelState& p);
// Runs the cursor command of a key code (Home, Up, PgUp, Left, Right, End, Down, PgDn);
// false for any other key.
bool CursorCommand(PanelState& p, int keyCode);

}  // namespace pellmar::panels
