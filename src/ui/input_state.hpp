// State of the keyboard toolkit: the stuffed-key queue, the idle state, the last dialog's
// results and the function-key bar's memory. One
// instance lives in the Session.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/console.hpp"
#include "ui/editor_kind.hpp"
#include "ui/fkey_bar.hpp"

namespace pellmar::ui {

struct InputState {
  std::deque<platform::KeyPress> Stuffed;  // at most 15, read before the console
  uint8_t LastShift = 0;                   // shift flags of the last key read
  bool LastKeyChar = false;                // the last key read is a character of 128 or more
  bool HavePeeked = false;                 // a console key read ahead by KeyPressed
  platform::KeyPress Peeked;
  bool InputClosed =
      false;  // the last wait returned because the console closed or the program ends
  bool ResizePending = false;  // the terminal changed size; the main loop handles it
  bool EndOnResize = false;  // WaitKey returns the code 182 on a resize (the panels' command line)
  bool ResizeUnanswered = false;  // no wait has returned 182 for the last resize yet

  // Idle state.
  int32_t LastActivity = 0;
  bool SaverRequested = false;
  bool PasswordPromptActive = false;
  std::string DateText, TimeText;
  bool FullDosScreen = false;

  // The last dialog's results, kept for the commands that read them afterwards; each call
  // also returns its own.
  uint8_t LastKey = 0;
  bool Cancelled = false;

  // The key bar shows the Ctrl+Shift labels: Ctrl+F1..Ctrl+F10 in a command line are the
  // hotkeys then (set by the key bar as it follows the shift keys).
  bool CtrlShiftBar = false;

  // Function-key bar.
  std::optional<BarState> BarStateShown;  // what the shift-key follower drew last
  bool BarForceRedraw = false;
  bool BarSuppressed = false;
  bool ScanInProgress = false;

  // The editor window open now, if any. The full-screen editor and the viewer carry their
  // own key bar on the last screen row; the other kinds leave the bar under the panels.
  // The clock moves to column 76 while any of them is open.
  std::optional<EditorKind> EditorWindow;
  // No key bar at all while this is set (a window that takes the bar's row).
  bool NoKeyBar = false;
  // What the editor's bar needs to know about its text, kept current by the editor.
  bool EditorBlockMarked = false, EditorBlockHidden = false, EditorFindText = false;
};

}  // namespace pellmar::ui
