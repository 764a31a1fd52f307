// The panel routine: loads and draws one panel and, when interactive, reads the command
// line and dispatches panel keys until a command needs the main loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::core {

void PanelRoutine(Session& s, int n);
void RequestEnd(Session& s);
// The quick search step: appends (or, for Backspace, removes) one character and moves the
// cursor to the first entry from the cursor on whose plain name begins with the text.
void QuickSearch(Session& s, int n, uint8_t key);
// Dispatches one panel key (the key table of panel mode).
void DispatchPanelKey(Session& s, int n, uint8_t key);

}  // namespace pellmar::core
