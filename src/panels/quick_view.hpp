// The quick view: the other panel shows the first lines of the file under the active
// panel's cursor.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

void DrawQuickView(Session& s);

}  // namespace pellmar::panels
