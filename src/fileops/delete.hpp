// Delete (files, and directories with their whole substructure: the wipe), RmDir and
// Total, on the active panel.
#pragma once

#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// Clears the file's attributes and deletes it; true when both succeeded.
bool DeleteFile(Session& s, std::string_view path);

// Deletes one entry of the active panel (the one in DeleteIndex), asking first.
bool DeleteItem(Session& s, std::string_view path, bool tagged);

// F8: deletes the operation set of the active panel.
void DeleteCommand(Session& s);

// Shift+F8: the summed size of the directory under the cursor, stored as its size.
void TotalCommand(Session& s);

}  // namespace pellmar::fileops
