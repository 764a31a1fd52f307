// Numbered error and note messages.
#include "ui/messages.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

std::string MessageText(const Session&, int) { return {}; }
void ShowMessage(Session&, int) {}

}  // namespace pellmar::ui
