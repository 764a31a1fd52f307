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
// The row count DetectVideo gives the screen: the terminal's height within 24 .. 50 and
// the row limit of the Lines command.
int DetectedRows(Session& s);

void PutText(Session& s, std::string_view text, int row, int column, uint8_t attr);
void PaintAttr(Session& s, int count, int row, int column, uint8_t attr);
std::string GetText(Session& s, int count, int row, int column);
void PutMarkedText(Session& s, std::string_view text, int row, int column,
                   const std::array<uint8_t, 4>& attrs);
void PutVisibleText(Session& s, std::string_view text, int row, int column, uint8_t attr,
                    uint8_t controlAttr);
void FillBox(Session& s, int x1, int y1, int x2, int y2, uint8_t attr);
void ShadeCell(Session& s, int row, int column, uint8_t attr);
// How a box looks: a title centred on the top frame, the fill and frame attributes, a
// single frame with a shadow or a double frame without one.
struct BoxLook {
  std::string_view title;
  uint8_t fill = 7, frame = 7;
  bool framed = true;
  bool shadow = true;
};
// Saves what lies beneath the box (and its shadow) in the handle, then draws it.
bool OpenBox(Session& s, BoxHandle& handle, Rect area, const BoxLook& look);
// Puts back what lay beneath the box the handle holds and empties the handle.
void CloseBox(Session& s, BoxHandle& handle);

// A box open for one scope: closed when the scope ends (or earlier by Close). It saves
// into the handle given (one of the toolkit's own, which others may look at) or into its
// own.
class Box {
 public:
  Box(Session& s, BoxHandle& handle, Rect area, const BoxLook& look);
  Box(Session& s, Rect area, const BoxLook& look);
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  void Close();
  const Rect& Area() const { return handle_->Area; }

 private:
  Session& s_;
  BoxHandle own_;
  BoxHandle* handle_;
};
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

// The attribute of a slot of a colour set, and of the global set.
inline uint8_t SlotColor(const ColorSet& set, Slot slot) { return set[static_cast<size_t>(slot)]; }
inline uint8_t SlotColor(const ScreenState& st, Slot slot) { return SlotColor(st.Colors, slot); }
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
