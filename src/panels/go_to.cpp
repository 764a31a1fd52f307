// The drive menu and the quick directories. A drive is tested by changing to its root
// before the panel goes there; floppy drives are listed without being touched.
#include "panels/go_to.hpp"

#include "config/color_sets.hpp"
#include "panels/drive_menu.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

void GoToDrive(Session& s, int panel) {
  // In browse mode the other panel follows the cursor of this one.
  if (s.panels.BrowseMode && panel != s.prog.ActivePanel) {
    ui::Click(s);
    return;
  }
  char current = config::PanelDrive(s, panel);
  // A drive whose root can't be entered brings the menu back, now starting on that drive. Leaving
  // the menu, or the program ending, returns with no request set.
  for (;;) {
    DriveChoice choice =
        DriveMenu(s, current, ui::OverPanel(panel), ui::Help::DriveMenu, "Go to drive?");
    if (choice.drive == 0 || s.prog.Ending) return;
    const char drive = choice.drive;
    std::string before;
    // Read before the change to the root below, which replaces the drive's current directory. If
    // the read fails there is nothing to put back, and the drive stays at its root.
    bool known = s.dos.GetCurDir(drive, before) == platform::DosOk;
    if (s.dos.ChDir(std::string(1, drive) + ":\\") != platform::DosOk) {
      ui::ShowMessage(s, ui::Msg::LocateDrive);
      current = drive;
      continue;
    }
    // Only F2 makes the root the drive's current directory.
    if (!choice.rootChosen && known) (void)s.dos.ChDir(before);  // current a moment ago
    s.loop.RequestedDrive = drive;
    s.loop.DriveChangeRequest = true;
    s.loop.EndRequest = true;
    return;
  }
}

bool QuickDirectoryCommand(Session& s, int n) {
  const auto& quick = s.settings.QuickDirectories;
  int count = 0;
  for (const auto& q : quick) count += q.empty() ? 0 : 1;
  if (count == 0) {
    ui::ShowMessage(s, ui::Msg::NoQuickDirectories);
    return false;
  }
  ui::AllocMenuLines(s, count + 1);
  int line = 0;
  char first = 0;
  for (size_t i = 0; i < quick.size(); ++i) {
    if (quick[i].empty()) continue;
    // The letter comes from the slot, not the menu row, so empty slots leave gaps: with slots 0
    // and 2 filled the rows are A and C, and C minus 'A' finds slot 2 again below.
    char letter = static_cast<char>('A' + i);
    if (first == 0) first = letter;
    s.screen.MenuLines[static_cast<size_t>(line++)] = std::string(1, letter) + " " + quick[i];
  }
  ui::MenuResult r = ui::ChoiceMenu(s, "Quick Directories",
                                    {.startKey = static_cast<uint8_t>(first),
                                     .placement = ui::OverPanel(n),
                                     .help = ui::Help::QuickDirectories});
  ui::FreeMenuLines(s);
  if (r.cancelled || r.item == 0 || r.key < 'A' || r.key > 'Z') return false;

  std::string target = ui::StripBackslash(ui::Trim(quick[static_cast<size_t>(r.key - 'A')]));
  auto& p = s.panel[static_cast<size_t>(n)];
  std::string here = ui::StripBackslash(s.dos.FullPath(ui::StripBackslash(p.Path)));
  // Case and a closing backslash don't count as a difference. Choosing the directory the panel
  // already shows returns false, so the caller has nothing to reload.
  if (ui::UpperText(target) == ui::UpperText(here)) return false;
  // A bare "D:" would mean that drive's current directory, so it becomes "D:\".
  std::string dir = target.size() == 2 && target[1] == ':' ? target + "\\" : target;
  if (!ui::DirExists(s, dir)) {
    // A missing "D:\OLD" falls back to "D:\". A target without a drive letter leaves root empty,
    // which ends in the drive message with Path unchanged.
    std::string root = dir.size() >= 2 && dir[1] == ':' ? dir.substr(0, 2) + "\\" : "";
    if (root.empty() || !s.dos.DriveExists(root[0]) || !ui::DirExists(s, root)) {
      ui::ShowMessage(s, ui::Msg::NoSuchDrive);
      return false;
    }
    ui::ShowMessage(s, ui::Msg::NoSuchDirectory);
    dir = root;
  }
  p.Path = dir;
  return true;
}

}  // namespace pellmar::panels
