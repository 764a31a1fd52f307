// The found-files list. Outside browse mode F3 and F4 (and Alt+F3, Alt+F4) choose a file
// to view or edit instead of going to it.
#include "panels/found_list.hpp"

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/text_lines.hpp"

namespace pellmar::panels {

// Shows the found files as a lettered menu and keeps the list in a text file, so that it can be
// shown again later. FoundFilesMenu runs the menu over lines its caller has filled, then has
// WriteFoundList save them with the cursor position, even when the menu was cancelled.
// ReadFoundList loads that file through ParseFoundList, which works on plain lines and needs no
// session. Writer and parser must agree on the layout: the position on the first line, then one
// path per line up to the first empty one.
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
      // The key is recorded before the menu closes; if no item comes back, the empty result below
      // drops it again.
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

std::string FoundListPath(Session& s) {
  return std::string(1, s.settings.SwapDrive) + ":\\" + s.prog.BaseName + ".LST";
}

void WriteFoundList(Session& s) {
  std::string text = ui::IntText(s.screen.RememberedItem) + "\r\n";
  for (const std::string& item : s.screen.MenuLines) {
    // Lines are allocated in bulk, so the first empty one marks the end of those in use.
    if (item.empty()) break;
    text += (item.size() > 2 ? item.substr(2) : std::string()) + "\r\n";
  }
  // Written to the side: a list that could not be written leaves the old one whole.
  int handle = 0;
  if (s.dos.CreateSide(FoundListPath(s), {.Replace = true}, handle) != platform::DosOk) return;
  size_t done = 0;
  // A write that reports success but stores fewer bytes counts as a failure too, for instance on a
  // full disk.
  if (s.dos.Write(handle, text.data(), text.size(), done) != platform::DosOk ||
      done != text.size()) {
    (void)s.dos.AbandonSide(handle);
    return;
  }
  (void)s.dos.CommitSide(handle, platform::AttrArchive);
}

FoundListFile ParseFoundList(const std::vector<std::string>& lines, size_t maxPaths) {
  FoundListFile f;
  if (lines.empty()) return f;
  // The position is passed on as read, without a range check; LastFoundList clamps it.
  f.Position = ui::TextToInt(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    // An empty line would end the menu's items: the list ends there.
    if (lines[i].empty()) break;
    if (f.Paths.size() >= maxPaths) {
      f.Cut = true;
      break;
    }
    // Longer lines are cut to MaxFoundLine, not dropped, so the later items keep their numbers and
    // the position still fits.
    f.Paths.push_back(lines[i].substr(0, MaxFoundLine));
  }
  return f;
}

FoundListFile ReadFoundList(Session& s, size_t maxPaths) {
  // One line more than maxPaths, for the position: 1000 paths need 1001 lines. The parser then
  // never sees a surplus path, so the reader's own Cut has to be merged in below.
  ui::TextLines lines = ui::ReadTextLines(s, FoundListPath(s), maxPaths + 1, MaxFoundLine);
  if (lines.Error != platform::DosOk) return {};
  FoundListFile f = ParseFoundList(lines.Lines, maxPaths);
  f.Cut = f.Cut || lines.Cut;
  return f;
}

}  // namespace pellmar::panels
