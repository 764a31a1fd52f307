// Panel comparison: tagging the files of each panel that are newer than, or missing
// from, the other panel (Ctrl+C), or that exist in both (Ctrl+K).
#pragma once

#include "panels/panel_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Tags the files of a by comparing them with b: with duplicates, those that b also
// holds; otherwise those that b lacks or holds with an older time stamp.
void CompareInto(Session& s, PanelState& a, const PanelState& b, bool duplicates);
// Compares both ways and redraws both panels; error 501 when the other panel shows no list.
void ComparePanels(Session& s, bool duplicates);

}  // namespace pellmar::panels
