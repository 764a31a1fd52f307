// The function-key bar: labels for the ten keys under the shift keys held, messages, and
// taking the bar away (state -1).
#pragma once

#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

void FKeyBar(Session& s, int state, std::string_view message = {});
void FollowShiftKeys(Session& s);
void ShowBarState(Session& s, int state);

}  // namespace pellmar::ui
