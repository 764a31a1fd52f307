// State of the keyboard toolkit: the stuffed-key queue, the idle state, the shared dialog
// results, the line-input modes and results and the function-key bar's memory. One
// instance lives in the Session.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/console.hpp"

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

  // Idle state.
  int32_t LastActivity = 0;
  bool SaverRequested = false;
  bool PasswordPromptActive = false;
  std::string DateText, TimeText;
  bool FullDosScreen = false;

  // Shared dialog results.
  uint8_t LastKey = 0;
  bool Cancelled = false;

  // Line input modes (switched on by a caller around one call).
  bool FormField = false, InPromptBox = false, NameListField = false, OverwriteField = false,
       KeepSpaces = false, ViewEditKeysEnd = false, CtrlEnterAsEnter = false,
       QuickSearchActive = false, CtrlShiftBar = false;
  int StartCursorPos = 1;
  // Line input results.
  bool AltKeyUsed = false, CtrlEnterUsed = false, CommandEntered = false;
  std::string PendingCommandText;

  // Function-key bar.
  int BarStateShown = 0;
  bool BarForceRedraw = false;
  bool BarSuppressed = false;
  bool ScanInProgress = false;

  // The editor window open now: 0 none; 1 the full-screen editor and 2 the viewer, which
  // carry their own key bar on the last screen row; any other positive kind (tree list,
  // menu windows) leaves the bar under the panels. The clock moves to column 76 for every
  // positive kind. A negative kind shows no key bar at all.
  int EditorWindowKind = 0;
  // What the editor's bar needs to know about its text, kept current by the editor.
  bool EditorBlockMarked = false, EditorBlockHidden = false, EditorFindText = false;
};

}  // namespace pellmar::ui
