// The drive menu. Its lines are built from the drives that can be selected; F3 switches
// between volume labels and current directories, F2 chooses the root.
#include "panels/drive_menu.hpp"

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {

namespace {

// Fills the session's shared menu lines with one line for each selectable drive, runs a menu over
// them and turns the key that ended it into a drive letter and a root flag. DriveMenu allocates
// the lines, lets BuildDriveMenu write them and frees them once the menu has returned. The key
// handler calls the same builder again when F3 flips ShowCurrentDirs, so the lines change under
// the open menu. That flag lives in the session and therefore still holds the next time the menu
// opens.
constexpr size_t MaxMenuLine = 79;
constexpr int DriveLines = 27;

}  // namespace

void BuildDriveMenu(Session& s) {
  ui::ScreenState& st = s.screen;
  std::string drives = s.panels.ExistingDrives;
  if (drives.empty())
    for (const auto& d : s.dos.Drives()) drives += d.Letter;
  if (static_cast<int>(st.MenuLines.size()) < st.MenuLineCount)
    st.MenuLines.resize(static_cast<size_t>(st.MenuLineCount));
  for (std::string& line : st.MenuLines) line.clear();
  // The number of the next line, counted from 1. The loop stops before the last line, which stays
  // empty: with a MenuLineCount of 27, at most 26 drives are listed.
  int i = 1;
  for (char letter : drives) {
    if (i >= st.MenuLineCount) break;
    // A and B get a fixed text in both modes, so neither GetCurDir nor DriveLabel is called for
    // them.
    bool floppy = letter == 'A' || letter == 'B';
    std::string line;
    if (s.panels.ShowCurrentDirs) {
      if (floppy) {
        line = std::string(1, letter) + ":?{floppy}";
      } else {
        std::string dir;
        if (s.dos.GetCurDir(letter, dir) != platform::DosOk || dir.empty())
          dir = std::string(1, letter) + ":\\";
        line = ui::CutMiddle(dir, 70);
      }
    } else {
      line = std::string(1, letter) + (floppy ? " ?{floppy}" : " " + DriveLabel(s, letter));
    }
    st.MenuLines[static_cast<size_t>(i - 1)] = line.substr(0, MaxMenuLine);
    ++i;
  }
}

std::string DriveLabel(Session& s, char drive) {
  platform::SearchRec rec;
  std::string pattern = std::string(1, drive) + ":\\*.*";
  if (s.dos.FindFirst(pattern, platform::AttrVolume, rec) != platform::DosOk) return {};
  if (!(rec.Attr & platform::AttrVolume)) return {};
  std::string label;
  // A label comes back as an 8.3 name with a dot inside it: BACKUP_D.ISK gives BACKUP_DISK, 11
  // characters.
  for (char c : rec.Name)
    if (c != '.') label += c;
  return label.substr(0, 11);
}

DriveChoice DriveMenu(Session& s, char current, ui::Placement placement, ui::Help help,
                      std::string_view title) {
  DriveChoice choice;
  ui::AllocMenuLines(s, DriveLines);
  BuildDriveMenu(s);
  ui::MenuResult r =
      ui::ChoiceMenu(s, title,
                     {.startKey = static_cast<uint8_t>(current),
                      .style = ui::MenuStyle::Drive,
                      .placement = placement,
                      .help = help,
                      .minWidth = 16,
                      .labels = {{"F1", "Help", 2}, {"F2", "Root", 8}, {"F3", "Show", 14}},
                      .onKey = [&](uint8_t key, int) {
                        if (key == ui::key::F2) {
                          choice.rootChosen = true;
                          return ui::MenuAction::Choose;
                        }
                        if (key != ui::key::F3) return ui::MenuAction::Click;
                        s.panels.ShowCurrentDirs = !s.panels.ShowCurrentDirs;
                        BuildDriveMenu(s);
                        return ui::MenuAction::Stay;
                      }});
  ui::FreeMenuLines(s);
  // Returns a fresh result instead of choice, so that a rootChosen already set by F2 is not handed
  // back without a drive.
  if (r.cancelled || r.item == 0) return {};
  choice.drive = static_cast<char>(r.key);
  return choice;
}

}  // namespace pellmar::panels
