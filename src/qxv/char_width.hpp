// How many terminal columns a Unicode character takes, as terminals count them: 0 for
// combining marks (they join the character before them), 2 for the wide characters of
// East Asian scripts and for emoji, 1 for the rest. Format characters that would steer the
// terminal or reorder the text (bidirectional controls, zero-width joiners and spaces, the
// byte order mark) and C1 controls are not shown as themselves: IsShown is false for them.
#pragma once

namespace pellmar::qxv {

int CharWidth(char32_t cp);
bool IsShown(char32_t cp);

}  // namespace pellmar::qxv
