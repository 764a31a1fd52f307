// The screen saver: blanks the screen after the idle minutes, with an optional password.
#pragma once

namespace pellmar {
struct Session;
}

namespace pellmar::lists {

// Runs the screen saver until a key (and, when set, the password) ends it.
void RunScreenSaver(Session& s);

}  // namespace pellmar::lists
