#include "ui/fkey_bar.hpp"

#include "core/session.hpp"

namespace pellmar::ui {

void FKeyBar(Session&, int, std::string_view) {}
void FollowShiftKeys(Session&) {}
void ShowBarState(Session&, int) {}

}  // namespace pellmar::ui
