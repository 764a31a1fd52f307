// Find files: the search below the active panel's directory for the files whose names
// match a DOS pattern (and, with a text, that hold the text), the "Found files" pick list
// of what was found, and "?", which shows the last list again from the list file. The
// walk is the tree walker's, so it never leaves the drive through a link nor enters a
// pseudo file system; a key pressed during the search stops it.
#pragma once

#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

struct SearchResult {
  int Count = 0;             // the files found, in the menu lines
  bool Interrupted = false;  // a key stopped the search
  bool Cut = false;          // more files were found than the menu lines hold
};

// The search itself: every directory below start (a DOS directory), the files whose DOS
// names match pattern (upper case) and, with a text, hold it; their paths go into the
// menu lines the caller allocated.
SearchResult SearchTree(Session& s, std::string_view start, std::string_view pattern,
                        std::string_view text, bool skipIgnored);

// Ctrl+Z (skipIgnored: the configured ignored directories are not searched) and Alt+F7.
void FindFiles(Session& s, bool skipIgnored);
// "?": the last list of found files.
void LastFoundList(Session& s);

}  // namespace pellmar::panels
