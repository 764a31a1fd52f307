// The screen saver: blanks the screen after the idle minutes (or at once while Ctrl and
// Alt are held) with a slowly changing star field, and asks for the password, when one is
// set, before it gives the screen back.
#pragma once

#include <cstdint>

namespace pellmar {
struct Session;
}

namespace pellmar::lists {

// Runs the screen saver until a key (and, when set, the password) ends it; the key that
// ends it is not passed on.
void RunScreenSaver(Session& s);

// The character written for a random number r in 1 .. 32767, and the colour of an entry
// 1 .. 255 of the saver's colour table.
uint8_t SaverCharacter(int r);
uint8_t SaverColor(int entry);

}  // namespace pellmar::lists
