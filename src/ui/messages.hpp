// Numbered error and note messages: below 10001 "Unable to " + phrase in the error box,
// from 10001 on a note. The few numbers that name something (a program, a search text, a
// free note, an editor window's own text for 0) take it as the detail of the call.
#pragma once

#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

struct MessageOptions {
  std::string_view detail;  // at most 80 characters are shown
};

// The text shown for a message number ("Unable to copy file", "Panel states saved").
std::string MessageText(const Session& s, int number, std::string_view detail = {});
// Shows the message box in the middle of the screen and waits for one key. Returns false
// when that key was Esc (also recorded as Cancelled).
bool ShowMessage(Session& s, int number, const MessageOptions& options = {});

}  // namespace pellmar::ui
