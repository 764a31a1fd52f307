// Screen primitives over the video buffer.
#include "ui/screen.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

void InitScreen(Session&) {}
void DetectVideo(Session&) {}
void PutText(Session&, std::string_view, int, int, uint8_t) {}
void PaintAttr(Session&, int, int, int, uint8_t) {}
std::string GetText(Session&, int, int, int) { return {}; }
void PutMarkedText(Session&, std::string_view, int, int, const std::array<uint8_t, 4>&) {}
void PutVisibleText(Session&, std::string_view, int, int, uint8_t, uint8_t) {}
void FillBox(Session&, int, int, int, int, uint8_t) {}
void ShadeCell(Session&, int, int, uint8_t) {}
bool OpenBox(Session&, BoxHandle&, int, int, int, int, std::string_view, uint8_t, uint8_t, bool,
             bool) {
  return true;
}
void CloseBox(Session&, BoxHandle&, int, int, int, int, bool) {}
void ScrollUp(Session&, int, int, int, int, int) {}
void ScrollDown(Session&, int, int, int, int, int) {}
void FieldCursor(Session&) {}
void ThinCursor(Session&) {}
void FullCursor(Session&) {}
void HalfCursor(Session&) {}
void HideCursor(Session&) {}
SavedCursor SaveCursor(Session&) { return {}; }
void RestoreCursor(Session&, const SavedCursor&) {}
void GotoXY(Session&, int, int) {}
void Chime(Session&) {}
void ErrorBuzz(Session&) {}
void Click(Session&) {}
void SelectAttributeMap(Session&) {}
void LoadNormalQuartet(Session&) {}
void LoadBarQuartet(Session&) {}
void LoadHelpQuartet(Session&) {}
void Terminate(Session&, int) {}
void WriteConsole(Session&, std::string_view) {}
void Present(Session&) {}

}  // namespace pellmar::ui
