// Sorting a panel's entry list: the five orders (name, extension, size, date, attribute)
// and the unsorted directory order, each a byte-wise comparison of a string built from
// the entry, so that the class character of the key puts directories first.
#pragma once

#include <string>

#include "panels/panel_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// The comparison string of an entry under sort key k ("F", "E", "S", "D", "A").
std::string SortString(const FileEntry& e, char k);
// The "less than" test of sort key k.
bool SortLess(const FileEntry& a, const FileEntry& b, char k);
// Sorts entries 1..Count of the panel by its SortKey (nothing for "U").
void SortEntries(Session& s, PanelState& p);
inline void SortPanel(Session& s, PanelState& p) { SortEntries(s, p); }

// Ctrl+S (and its panel variants): switch the panel between name and extension order.
// Shift+F1 / Shift+F2: choose the order from the "Sort files?" menu. panel is 1 or 2;
// ask selects the menu form.
void SortDialog(Session& s, int panel, bool ask);
// The key map's form: asks when the key being dispatched is Shift+F1 or Shift+F2.
void SortDialog(Session& s, int panel);

}  // namespace pellmar::panels
