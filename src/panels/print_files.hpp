// Printing files to the printer ports: Shift+F7 sends the printer setup string once, then
// every file of the operation set followed by a form feed, and untags each file that was
// printed whole.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Shift+F7 on the active panel n.
void PrintFiles(Session& s, int n);

}  // namespace pellmar::panels
