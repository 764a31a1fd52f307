#include "panels/cursor.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

int MaxTop(const PanelState&) { return 1; }
void PlaceWindow(Session&, int, bool, bool) {}
void MoveCursorTo(Session&, int, int) {}
void Normalise(PanelState&) {}
void CursorUp(PanelState&) {}
void CursorDown(PanelState&) {}
void CursorPageUp(PanelState&) {}
void CursorPageDown(PanelState&) {}
void CursorHome(PanelState&) {}
void CursorEnd(PanelState&) {}
void CursorLeft(PanelState&) {}
void CursorRight(PanelState&) {}
bool CursorCommand(PanelState&, int) { return false; }

}  // namespace pellmar::panels
