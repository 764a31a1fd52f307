// Choice menus and prompt boxes: every question of the program goes through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

enum MenuStyle : int { MenuPlain = 0, MenuLettered = 1, MenuDriveStyle = 2 };
// Placement: 0 middle of the screen, 1 over the left half, 2 over the right half.

void AllocMenuLines(Session& s, int n);
void FreeMenuLines(Session& s);
// Returns the hot letter of the chosen item (upper case); ChosenItem, RememberedItem and
// Cancelled are set in the session.
uint8_t ChoiceMenu(Session& s, std::string_view title, uint8_t key, bool hideBar, int style,
                   int placement, Help helpTopic);
// A Yes/No question: fills the menu lines with "Yes" and "No" and returns true for Yes.
bool AskYesNo(Session& s, std::string_view title, bool defaultYes, int placement, Help helpTopic);
// Edits text in place in a three-row prompt box.
void PromptBox(Session& s, std::string_view title, std::string& text, int width, int maxLength,
               bool secondSlot, bool upperCase, bool emptyCancels, int placement, Help helpTopic);
void BuildDriveMenu(Session& s);
std::string DriveLabel(Session& s, char drive);

}  // namespace pellmar::ui
