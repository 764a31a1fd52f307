// The slots of a colour set: 21 attributes, each with one role on the screen. The panels
// take the first nine from their drive's set, where some roles read differently (noted
// beside them); everything else takes them from the global set.
#pragma once

#include <cstdint>

namespace pellmar::ui {

enum class Slot : uint8_t {
  CursorBar = 0,       // the panel cursor bar; an input field's pre-selected text
  PanelText = 1,       // panel text, header row, information line, the inactive frame
  PanelHighlight = 2,  // the sort column in the header, the swap line of the status panel
  Entry = 3,           // panel entries and separators in full mode; input-field text
  ActiveFrame = 4,     // the active panel's frame, brief-mode separators, status lines
  DialogFrame = 5,     // frames of boxes and menus, dimmed key labels, the clock; the
                       // active panel's title
  Ghost = 6,           // entries in the ghost attribute and the ghost letter
  MenuItem = 7,        // choice-menu items, key labels, the bar's message line
  Tagged = 8,          // tagged entries; the information line when something is tagged
  Spare = 9,           // not used by any screen
  ErrorFill = 10,
  ErrorFrame = 11,  // frame and text of the error box
  SetupLabel = 12,  // labels and headings of the setup pages
  DialogFill = 13,  // interior of prompt boxes, choice menus and note boxes
  HotLetter = 14,   // hot letters of menu items, function-key numbers
  MenuBar = 15,     // the choice-menu cursor bar
  MenuBarHot = 16,  // the hot letter on it
  Help0 = 17,       // the help quartet, 17 .. 20
  Help1 = 18,
  Help2 = 19,
  Help3 = 20,
  // The same slots under the names of other screens.
  InputText = Entry,
  Clock = DialogFrame,
  ActiveTitle = DialogFrame,
  DimmedLabel = DialogFrame,
  KeyLabel = MenuItem,
  KeyNumber = HotLetter,
  EmptyMessageLine = ActiveFrame,
  HelpFrame = Help0,
  HelpText = Help2,
  // The editor's roles.
  EditorText = Entry,            // the text of the full-screen editor, viewer and window editor
  EditorFrameText = SetupLabel,  // the text of the tree list and the menu windows
  EditorBlock = CursorBar,       // lines of a visible block
  ControlChar = ErrorFill,       // control characters in the decorated display
  EditorStatus = MenuItem,       // the status line and the status messages
  EditorCursorLine = MenuBar,    // the cursor line of a menu window, the tree list's directory
  TodoDone = Tagged,             // to-do lines that begin with "-"
  TodoHeading = ActiveFrame,     // to-do lines that begin with "="
};

}  // namespace pellmar::ui
