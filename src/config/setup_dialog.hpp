// The setup dialogs: Shift+F10 opens the setup menu, which leads to ten pages that edit
// the live settings field by field, and to the command that saves the panel states. F2 on
// a page keeps its changes and writes the configuration file; Esc or F10 throws them away
// by reading the file again.
#pragma once

#include <cstdint>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::config {

// The pages by their place in the menu.
enum class SetupPageId : int {
  Overall = 1,
  ViewersEditors,
  ProgramAssociations,
  ColorAssociations,
  DriveColors,
  Hotkeys,
  QuickDirectories,
  FilterSets,
  IgnoredDirectories,
  Network,
};

struct SetupResult {
  bool colorsChanged = false;  // a colour page or the overall page was saved: redraw all
};

// The menu loop; returns when the user leaves the menu (Esc, F10, F2) or after the panel
// states were saved.
SetupResult SetupMenu(Session& s);

// Shows and runs one page. True when it was left with F2 (the settings were saved).
bool SetupPage(Session& s, SetupPageId page);

struct YesNoResult {
  bool valid = false;  // "Y" or "N" was given
  uint8_t endKey = 0;
};
// The one-letter Y/N input of every boolean field, at (row, column) of the screen. Any
// other answer beeps and asks again; Esc or F10 leave the flag as it was.
YesNoResult YesNoField(Session& s, bool& flag, int row, int column, ui::Help help);

}  // namespace pellmar::config
