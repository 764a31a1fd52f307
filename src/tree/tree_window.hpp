// The Tree command: the drawn directory tree of the active panel's drive in a window over
// the panel, with the cursor on the panel's directory. The tree file is read when the
// drive has one and made by a scan otherwise (or with F5); the line chosen becomes the
// active panel's directory through the pending command TreeChosen.
#pragma once

#include <string>

#include "tree/tree_table.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::tree {

void TreeCommand(Session& s);

// The tree line of the active panel's directory: RootLine for a root, and RootLine after
// error 17 when the tree does not hold it.
int FindPanelLine(Session& s, const TreeTable& t);

// The directory change for a chosen line: checks that the directory is there (error 18
// and the drive's root otherwise) and posts the jump unless the panel is already there.
void GoToTreeLine(Session& s, const TreeTable& t, int line);

}  // namespace pellmar::tree
