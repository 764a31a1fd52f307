// The help viewer: F1 shows the help topic of the current place from the help file (base
// name + ".HLP" in the program directory), or the built-in quick help page when that file
// cannot be opened. Topics 1 and 2 are the two main pages: either shows the page shown
// last, and F1 on one switches to the other.
#pragma once

#include <string>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

// Shows help topic 1..75 and waits for a key; None does nothing.
void ShowHelp(Session& s, ui::Help topic);
// The page shown when the help file cannot be opened; any key closes it.
void ShowQuickHelp(Session& s);
// The help file's DOS path.
std::string HelpFilePath(const Session& s);

}  // namespace pellmar::editor
