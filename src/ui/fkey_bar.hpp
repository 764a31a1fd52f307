// The function-key bar: labels for the ten keys under the shift keys held, messages, and
// taking the bar away.
#pragma once

#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

// What the bar shows: the labels of the panels under the shift keys held, the editor's
// and the viewer's layers, a message, or nothing (Off redraws what lies under the bar).
// With the editor or the viewer open the panel states are drawn as their layers.
enum class BarState : int {
  Off = -1,
  Message = 0,
  Plain = 1,
  Alt = 2,
  Shift = 3,
  Ctrl = 4,
  EditorPlain = 5,
  EditorAlt = 6,
  EditorCtrl = 7,
  Viewer = 8,
  Hotkeys = 9,  // Ctrl+Shift: the user's hotkey commands
  EditorShift = 10,
};

void FKeyBar(Session& s, BarState state, std::string_view message = {});
void FollowShiftKeys(Session& s);
void ShowBarState(Session& s, BarState state);

}  // namespace pellmar::ui
