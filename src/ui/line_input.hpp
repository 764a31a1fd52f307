// The one-line editing field behind every prompt, form field and the command line. A call
// says in its options what kind of field it is and which extra rules hold, and gets back
// the key that ended it and what happened; the text is edited in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

enum class FieldMode : uint8_t {
  Plain,        // a lone field
  Prompt,       // the answer line of a prompt box
  Form,         // one of several fields on a form: the keys that move between fields end it
  CommandLine,  // the command line: under the panels, or the DOS prompt on the full DOS screen
};

struct LineInputOptions {
  FieldMode mode = FieldMode::Plain;
  int width = 30;
  int maxLength = 0;  // 0: the width
  uint8_t attr = 7;
  bool upperCase = false;
  bool updateBar = false;   // the key wait keeps the function-key bar up to date
  bool nameList = false;    // tagged file names can be inserted (Ctrl+Enter, Shift+Enter)
  bool shellNames = false;  // ... as host names quoted for the shell (as the command line does)
  bool overwrite = false;   // starts in overwrite mode and Ins does not switch it
  bool keepSpaces = false;  // leading and trailing spaces stay in the result
  bool viewEditKeysEnd = false;   // F3 and F4 end the input
  bool ctrlEnterAsEnter = false;  // Ctrl+Enter ends as Enter (reported as ctrlEnter)
  bool quickSearch = false;       // a quick search is typed: characters and Backspace go back
  bool anyKeyTyped = false;       // every key but Enter, Backspace and F1 is typed as a character
  int startCursor = 1;            // 1-based cursor position at the start
  Help help = Help::None;
  // Called with the text after every key that does not end the input (a form that shows
  // what the field makes of it).
  std::function<void(std::string_view text)> onChange;
};

struct LineInputResult {
  uint8_t endKey = 0;           // the key that ended the input, possibly translated
  bool cancelled = false;       // left with Esc (or F10 outside a form)
  bool altKey = false;          // an Alt+letter or Alt+digit of the command line, as the letter
  bool ctrlEnter = false;       // Enter came as Ctrl+Enter
  bool commandEntered = false;  // the command line ended with Enter and holds text
  bool quit = false;            // the user answered Yes to "Quit Pellmar?"
};

// Edits text in place at (row, column). The end key and Cancelled are also recorded in
// the session as the last dialog's results (LastKey, Cancelled).
LineInputResult LineInput(Session& s, int row, int column, std::string& text,
                          const LineInputOptions& options);

}  // namespace pellmar::ui
