// The directory description files of the status panel: Tab opens the local description of
// the current directory (base name + ".DAT", else "DIRINFO", else a new base name + ".DAT")
// in the editor window over the description part of the status panel. In a root
// directory that file is the drive's description.
#pragma once

#include <string>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// The file the editor opens for the directory dir (ending in a backslash).
std::string DescriptionFileFor(Session& s, const std::string& dir);

// Tab with the status panel showing and the other panel on.
void EditDescription(Session& s);

}  // namespace pellmar::panels
