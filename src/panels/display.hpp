// Drawing a panel: entry lines, the list, separators, header, information line, title and
// frame, and the colours chosen for entries. Rows of a panel: 1 frame with title, 2 header,
// 3 .. PanelBottomRow - 2 the list, PanelBottomRow - 1 information line, then the bottom
// frame. Slots are those of the panel's colour set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panels/panel_state.hpp"
#include "ui/color_slots.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Attribute of slot k of panel n's colour set.
uint8_t PanelSlot(const Session& s, int n, ui::Slot slot);
// Colour set index panel n is drawn in, as chosen at every scan.
int ChooseColorSetIndex(const Session& s, int n);

// The attribute of entry i when it is neither the cursor nor tagged.
uint8_t EntryColor(const Session& s, int n, int i);
// The 38-character line of entry i; tagMark is "\xB3" for a tagged entry, else " ".
// Stores the attribute and time texts in CurrentAttrText / CurrentTimeText.
std::string FormatEntry(Session& s, int n, int i, char tagMark);
// The five attribute letters "DARSH" ("." for a clear bit).
std::string AttrLetters(uint16_t attr);

// Draws entry `index` at list row r and column c.
void DrawEntry(Session& s, int n, int index, int r, int c, uint8_t attr, bool isCursor);
// Draws every position of the window in slot 3.
void DrawList(Session& s, int n);
// Blanks the header row and the list rows (2 .. PanelBottomRow - 2) inside the frame.
void ClearListArea(Session& s, int n);
void DrawSeparators(Session& s, int n);
void DrawHeaderMarks(Session& s, int n, std::string_view attrText, std::string_view timeText);
// While the active panel's cursor stands on an entry shown under an alias, the header
// row shows the entry's host name instead (cut in the middle to the panel's width), so
// that the user can always tell which file it is; false, drawing nothing, otherwise.
bool DrawHostNameHeader(Session& s, int n);
// The header row as the panel's state asks: the host name above, else the column titles
// (full mode) or the current entry's line (brief mode). For a panel that has just
// stopped being the active one.
void DrawHeaderRow(Session& s, int n);
void DrawInfoLine(Session& s, int n);
void DrawTitle(Session& s, int n, bool withPath, bool writeIt);
// Changes to panel n's directory, remembers it as the directory last changed to and
// draws the title.
void EnterPanelDirectory(Session& s, int n, bool writeTitle);

}  // namespace pellmar::panels
