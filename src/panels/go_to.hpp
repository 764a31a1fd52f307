// The panel commands that move a panel somewhere else: the drive menu of Alt+F1 and
// Alt+F2, and the quick directories of F9.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Alt+F1 (panel 1) and Alt+F2 (panel 2): "Go to drive?". A drive chosen and tested asks
// the main loop for the drive change (DriveChangeRequest) and ends the panel routine.
void GoToDrive(Session& s, int panel);

// F9: "Quick Directories". True when the active panel n was given a new Path (a
// directory that is gone sends it to its drive's root); the caller reloads it there.
bool QuickDirectoryCommand(Session& s, int n);

}  // namespace pellmar::panels
