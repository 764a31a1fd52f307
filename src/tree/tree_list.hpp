// The tree list window: the lines of the tree in a framed window, the cursor line kept in
// the middle, moved by the cursor and page keys and by typing the start of a directory
// name, searched with F2 and F3; Enter chooses the cursor line, F5 asks for a new scan.
#pragma once

#include <functional>
#include <string>

#include "tree/tree_table.hpp"
#include "ui/box_handle.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::tree {

struct TreeListRequest {
  ui::Rect Frame;     // the window with its frame
  int StartLine = 0;  // the line the cursor starts on
  // The path shown on the top line for the cursor line.
  std::function<std::string(int line)> PathOf;
};

// The chosen line (Enter), -1 for a new scan (F5), or 0 when the window was left (Esc).
// The caller saves and restores the screen beneath the frame.
int RunTreeList(Session& s, const TreeTable& t, const TreeListRequest& request);

}  // namespace pellmar::tree
