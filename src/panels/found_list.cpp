// The found-files list. Outside browse mode F3 and F4 (and Alt+F3, Alt+F4) choose a file
// to view or edit instead of going to it.
#include "panels/found_list.hpp"

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {

FoundChoice FoundFilesMenu(Session& s, ui::Help help) {
  const bool browse = s.panels.BrowseMode;
  const std::string& text = s.panels.FoundSearchText;
  FoundChoice choice;
  ui::ChoiceMenuOptions options{.hideBar = true,
                                .style = ui::MenuStyle::Lettered,
                                .help = help,
                                .minWidth = browse ? 0 : 26,
                                .startOnRemembered = true,
                                .showCount = true,
                                .labels = {{"F1", "Help", 2}}};
  if (!browse) {
    options.labels.push_back(
        {"F3/\x92"
         "F3",
         "View", 10});
    options.labels.push_back(
        {"F4/\x92"
         "F4",
         "Edit", 20});
    options.onKey = [&](uint8_t key, int) {
      if (key == ui::key::F2) return ui::MenuAction::Click;
      choice.request = key == ui::key::F3      ? FoundRequest::View
                       : key == ui::key::F4    ? FoundRequest::Edit
                       : key == ui::key::AltF3 ? FoundRequest::AltView
                                               : FoundRequest::AltEdit;
      return ui::MenuAction::Choose;
    };
  }
  ui::MenuResult r = ui::ChoiceMenu(s, text.empty() ? "Found files" : "\"" + text + "\"", options);
  WriteFoundList(s);
  if (r.cancelled || r.item == 0) return {};
  choice.item = r.item;
  return choice;
}

void WriteFoundList(Session& s) {
  std::string path = std::string(1, s.settings.SwapDrive) + ":\\" + s.prog.BaseName + ".LST";
  int handle = 0;
  if (s.dos.Create(path, 0, handle) != platform::DosOk) return;
  std::string text = ui::IntText(s.screen.RememberedItem) + "\r\n";
  for (const std::string& item : s.screen.MenuLines) {
    if (item.empty()) break;
    text += (item.size() > 2 ? item.substr(2) : std::string()) + "\r\n";
  }
  size_t done = 0;
  // A list that could not be written is read back short next time: nothing is lost.
  (void)s.dos.Write(handle, text.data(), text.size(), done);
  (void)s.dos.Close(handle);
}

}  // namespace pellmar::panels
