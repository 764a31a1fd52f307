// The one-line editing field behind every prompt, form field and the command line. Its
// modes and results live in InputState.
#pragma once

#include <cstdint>
#include <string>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

void LineInput(Session& s, int row, int column, int width, int maxLength, uint8_t attr,
               std::string& text, bool upperCase, bool cmdLine, bool updateBar, Help helpTopic);

}  // namespace pellmar::ui
