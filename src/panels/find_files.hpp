// Find files: the search below the active panel's directory for the files whose names
// match a DOS pattern (and, with a text, that hold the text), the "Found files" pick list
// of what was found, and "?", which shows the last list again from the list file. The
// walk is the tree walker's, so it never leaves the drive through a link nor enters a
// pseudo file system; a key pressed during the search stops it.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Ctrl+Z (skipIgnored: the configured ignored directories are not searched) and Alt+F7.
void FindFiles(Session& s, bool skipIgnored);
// "?": the last list of found files.
void LastFoundList(Session& s);

}  // namespace pellmar::panels
