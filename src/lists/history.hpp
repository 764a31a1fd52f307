// The DOS command history (24 lines) and the defined-commands list.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::lists {

constexpr int HistorySize = 24;

void ClearHistory(Session& s);
void LoadHistory(Session& s);
void SaveHistory(Session& s);
void AddToHistory(Session& s, std::string_view line);
int HistoryCount(const Session& s);
// Entry 1 is the oldest, HistoryCount the newest.
std::string HistoryEntry(const Session& s, int index);
// The history menu (backquote, Alt+F8); puts the chosen line into text. False when
// nothing was chosen.
bool HistoryMenu(Session& s, std::string& text);
// The defined-commands menu ("~").
bool CommandsMenu(Session& s, std::string& text);

}  // namespace pellmar::lists
