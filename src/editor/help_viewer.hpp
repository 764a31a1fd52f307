// The help viewer: F1 shows the help topic of the current place.
#pragma once

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

// Shows help topic 1..75 from the help file, or the built-in quick help.
void ShowHelp(Session& s, ui::Help topic);

}  // namespace pellmar::editor
