// The DOS command history: the last 24 command lines, oldest first. The history file and
// the history and defined-commands menus are not built yet; the menus answer with a click.
#include "lists/history.hpp"

#include "session/session.hpp"
#include "ui/screen.hpp"

namespace pellmar::lists {

void ClearHistory(Session& s) { s.lists.History.clear(); }

void LoadHistory(Session&) {}

void SaveHistory(Session&) {}

void AddToHistory(Session& s, std::string_view line) {
  if (line.empty()) return;
  auto& h = s.lists.History;
  if (!h.empty() && h.back() == line) return;
  h.emplace_back(line.substr(0, 127));
  if (static_cast<int>(h.size()) > HistorySize) h.erase(h.begin());
}

int HistoryCount(const Session& s) { return static_cast<int>(s.lists.History.size()); }

std::string HistoryEntry(const Session& s, int index) {
  if (index < 1 || index > HistoryCount(s)) return {};
  return s.lists.History[static_cast<size_t>(index - 1)];
}

bool HistoryMenu(Session& s, std::string&) {
  ui::Click(s);
  return false;
}

bool CommandsMenu(Session& s, std::string&) {
  ui::Click(s);
  return false;
}

}  // namespace pellmar::lists
