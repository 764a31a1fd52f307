// Numbered error and note messages: below 10001 "Unable to " + phrase in the error box,
// from 10001 on a note. Callers put a detail text into ScreenState::MessageDetail first
// for the numbers that use it.
#pragma once

#include <string>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

// The text shown for a message number ("Unable to copy file", "Panel states saved").
std::string MessageText(const Session& s, int number);
// Shows the message box in the middle of the screen and waits for one key.
void ShowMessage(Session& s, int number);

}  // namespace pellmar::ui
