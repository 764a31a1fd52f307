// Choice menus and prompt boxes.
#include "ui/menus.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

void AllocMenuLines(Session&, int) {}
void FreeMenuLines(Session&) {}
uint8_t ChoiceMenu(Session&, std::string_view, uint8_t key, bool, int, int, int) { return key; }
bool AskYesNo(Session&, std::string_view, bool, int, int) { return false; }
void PromptBox(Session&, std::string_view, std::string&, int, int, bool, bool, bool, int, int) {}
void BuildDriveMenu(Session&) {}
std::string DriveLabel(Session&, char) { return {}; }

}  // namespace pellmar::ui
