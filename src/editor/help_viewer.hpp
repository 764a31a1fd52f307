// The help viewer: F1 shows the help topic of the current place.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

// Shows help topic 1..75 from the help file, or the built-in quick help.
void ShowHelp(Session& s, int topic);

}  // namespace pellmar::editor
