// The command line: read at the cursor, under the panels or at the full DOS screen's
// prompt, with the text the loop keeps between reads.
#pragma once

#include <cstdint>

namespace pellmar {
struct Session;
}

namespace pellmar::core {

struct CommandLineKey {
  uint8_t key = 0;         // the key that ended the line (Enter for a command)
  bool cancelled = false;  // left with Esc on an unchanged line: the line is empty now
  bool altKey = false;     // an Alt+letter or Alt+digit, given as the letter or digit
};

// Edits s.loop.CommandLine from the cursor to the end of the screen row; the line keeps
// what was typed whichever key ends it. A Yes to "Quit Pellmar?" ends the program.
// quickSearch: a quick search is being typed and takes the characters back to the panel.
CommandLineKey ReadCommandLine(Session& s, bool quickSearch);

}  // namespace pellmar::core
