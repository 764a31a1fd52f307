// Screen primitives: text and attributes written straight into the video buffer, boxes
// that save and restore what lies beneath them, cursor shapes, scrolling, sounds and the
// colour slots. Coordinates are 1-based; boxes are (X1, Y1, X2, Y2) with X for columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.hpp"
#include "ui/box_handle.hpp"
#include "ui/color_slots.hpp"
#include "ui/screen_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

void InitScreen(Session& s);
void DetectVideo(Session& s);

void PutText(Session& s, std::string_view text, int row, int column, uint8_t attr);
void PaintAttr(Session& s, int count, int row, int column, uint8_t attr);
std::string GetText(Session& s, int count, int row, int column);
void PutMarkedText(Session& s, std::string_view text, int row, int column,
                   const std::array<uint8_t, 4>& attrs);
void PutVisibleText(Session& s, std::string_view text, int row, int column, uint8_t attr,
                    uint8_t controlAttr);
void FillBox(Session& s, int x1, int y1, int x2, int y2, uint8_t attr);
void ShadeCell(Session& s, int row, int column, uint8_t attr);
bool OpenBox(Session& s, BoxHandle& handle, int x1, int y1, int x2, int y2, std::string_view title,
             uint8_t fillAttr, uint8_t frameAttr, bool framed, bool shadow);
void CloseBox(Session& s, BoxHandle& handle, int x1, int y1, int x2, int y2, bool shadow);
void ScrollUp(Session& s, int x1, int y1, int x2, int y2, int lines);
void ScrollDown(Session& s, int x1, int y1, int x2, int y2, int lines);

void FieldCursor(Session& s);
void ThinCursor(Session& s);
void FullCursor(Session& s);
void HalfCursor(Session& s);
void HideCursor(Session& s);
struct SavedCursor {
  int Column = 1, Row = 1;
  platform::CursorShape Shape = platform::CursorShape::Line;
};
SavedCursor SaveCursor(Session& s);
void RestoreCursor(Session& s, const SavedCursor& c);
void GotoXY(Session& s, int column, int row);

void Chime(Session& s);
void ErrorBuzz(Session& s);
void Click(Session& s);

// The attribute of a slot of the global colour set.
inline uint8_t SlotColor(const ScreenState& st, Slot slot) {
  return st.Colors[static_cast<size_t>(slot)];
}
// Selects the attribute map (global colour set) for ColorMode and loads the normal quartet.
void SelectAttributeMap(Session& s);
void LoadNormalQuartet(Session& s);
void LoadBarQuartet(Session& s);
void LoadHelpQuartet(Session& s);
// The quartets themselves, for screens that write one marked text without loading them.
std::array<uint8_t, 4> NormalQuartet(const ScreenState& st);
std::array<uint8_t, 4> BarQuartet(const ScreenState& st);
std::array<uint8_t, 4> HelpQuartet(const ScreenState& st);

// The text mode the console's colours stand for: 7 (monochrome), 2 (black-and-white) or 3.
uint8_t StartVideoMode(platform::ColorSupport colors);

// Ends the program: restores the start cursor shape and asks every wait to return; the
// main loop then ends and the process exits with the code.
void Terminate(Session& s, int exitCode);

// Console output in teletype fashion at the cursor (CR, LF, BS, BEL handled; scrolls at the
// last row), in CurrentAttr.
void WriteConsole(Session& s, std::string_view text);
// Presents the video buffer on the console.
void Present(Session& s);

}  // namespace pellmar::ui
