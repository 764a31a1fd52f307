// The help viewer. The help file reader is not built yet: F1 answers with the click that
// a key without a function gives.
#include "editor/help_viewer.hpp"

#include "ui/screen.hpp"

namespace pellmar::editor {

void ShowHelp(Session& s, ui::Help /*topic*/) { ui::Click(s); }

}  // namespace pellmar::editor
