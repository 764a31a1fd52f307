// The drive menu: one line per drive that can be selected, with its volume label or, after
// F3, its current directory; F2 chooses the drive's root directory.
#pragma once

#include <string>
#include <string_view>

#include "ui/menus.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

struct DriveChoice {
  char drive = 0;           // 0 when the menu was left
  bool rootChosen = false;  // chosen with F2: the root directory, not the current one
};

// Fills the menu lines (allocated by the caller) with the drives.
void BuildDriveMenu(Session& s);
// The volume label of a drive, without its dot; empty when it has none.
std::string DriveLabel(Session& s, char drive);
// Shows the drive menu with the cursor on the given drive.
DriveChoice DriveMenu(Session& s, char current, ui::Placement placement, ui::Help help,
                      std::string_view title = {});

}  // namespace pellmar::panels
