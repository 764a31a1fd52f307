// The quick view: the other panel shows the first lines of the file under the active
// panel's cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Reads up to maxLines lines of a text file (line ends CR LF or LF; Ctrl+Z ends the
// text) with characters below 32 or above 126 removed. Returns the DOS error of the open
// or the first read (0 on success).
int ReadFirstLines(Session& s, std::string_view path, int maxLines,
                   std::vector<std::string>& lines);

void DrawQuickView(Session& s);

}  // namespace pellmar::panels
