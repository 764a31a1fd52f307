// The panel keys that open the internal editor or viewer on the file under the cursor:
// F4 and Alt+F4 edit, Alt+F3 (and F3) view, each when its setting names "{Internal}".
// (Shift+F4, which asks for a name, is the panels' own.)
#pragma once

#include <cstdint>

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

// Handles the key on the entry under panel n's cursor when it goes to the internal editor
// or viewer; false when the key is not such a request (an external program's, or not a
// view or edit key at all), so that the caller handles it.
bool OpenEntryInternal(Session& s, int n, uint8_t key);

}  // namespace pellmar::editor
