#include "panels/display.hpp"

#include "core/session.hpp"

namespace pellmar::panels {

uint8_t PanelSlot(const Session&, int, int) { return 7; }
int ChooseColorSetIndex(const Session&, int) { return 2; }
uint8_t EntryColor(const Session&, int, int) { return 7; }
std::string FormatEntry(Session&, int, int, char) { return std::string(38, ' '); }
std::string AttrLetters(uint16_t) { return "....."; }
void DrawEntry(Session&, int, int, int, int, uint8_t, bool) {}
void DrawList(Session&, int) {}
void ClearListArea(Session&, int) {}
void DrawSeparators(Session&, int) {}
void DrawHeaderMarks(Session&, int, std::string_view, std::string_view) {}
void DrawInfoLine(Session&, int) {}
void DrawTitle(Session&, int, bool, bool) {}
void EnterPanelDirectory(Session&, int, bool) {}

}  // namespace pellmar::panels
