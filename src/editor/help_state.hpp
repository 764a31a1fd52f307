// State of the help viewer kept for the whole run: the main page shown last.
#pragma once

namespace pellmar::editor {

struct HelpState {
  int HelpPage = 1;  // 1 or 2
};

}  // namespace pellmar::editor
