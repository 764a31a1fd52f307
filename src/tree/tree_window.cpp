// The Tree command and the directory change it ends in.
#include "tree/tree_window.hpp"

#include <algorithm>

#include "editor/editor.hpp"
#include "platform/keys.hpp"
#include "session/session.hpp"
#include "tree/tree_scan.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::tree {

namespace {

char PanelDrive(Session& s) {
  const std::string& path = s.ActiveP().Path;
  return path.empty() ? s.dos.CurrentDrive() : path[0];
}

std::string PanelDirectory(Session& s) {
  return ui::AddBackslash(s.dos.FullPath(ui::StripBackslash(s.ActiveP().Path)));
}

// Reads the drive's tree, making it first when there is none (or none that can be a
// tree). False when the user or the scan ended the command.
bool LoadTree(Session& s, TreeTable& t, bool rebuild) {
  if (!rebuild && ReadTree(s, t)) return true;
  bool skip = true;
  if (!AskSkipIgnored(s, skip)) return false;
  if (!BuildTree(s, skip)) return false;
  if (ReadTree(s, t)) return true;
  ui::ShowMessage(s, ui::Msg::TreeTooLarge);
  return false;
}

// The top line of the window for the cursor line: the number of directory lines at its
// left and the cursor line's full path in its middle, on a row of lines.
std::string TopLine(const TreeTable& t, char drive, int line, int width) {
  std::string out(static_cast<size_t>(std::max(width, 0)), '\xC4');
  std::string count = ui::IntText(std::max(0, t.Count() - 9));
  out.replace(0, std::min(out.size(), count.size()), count.substr(0, out.size()));
  std::string path = LineToPath(t, line);
  path = std::string(1, drive) + ":" + (path.empty() ? "\\" : path);
  // Cut to the window's width less six, and short enough to stand beside the count.
  const int room = std::min(width + 2 - 6, width - static_cast<int>(count.size()) - 2);
  path = " " + ui::CutRight(path, room) + " ";
  int at = std::max(static_cast<int>(count.size()), (width - static_cast<int>(path.size())) / 2);
  if (at + static_cast<int>(path.size()) <= width)
    out.replace(static_cast<size_t>(at), path.size(), path);
  return out;
}

// The window over the active panel, the editor in its tree list kind on the tree file:
// the chosen line, -1 for a new scan, 0 for none.
int ShowWindow(Session& s, const TreeTable& t, int start) {
  const auto& p = s.ActiveP();
  ui::Rect frame{p.LeftColumn + 6, 3, p.LeftColumn + 35, 19};
  // The DOS screen's cursor stays where the prompt is.
  ui::SavedCursor cursor = ui::SaveCursor(s);
  // The bar first: where the window reaches below the panels it lies over the bar.
  ui::FKeyBar(s, ui::BarState::Viewer);
  ui::BoxHandle box;
  ui::OpenBox(s, box, frame,
              {.title = "",
               .fill = ui::SlotColor(s.screen, ui::Slot::DialogFill),
               .frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame),
               .framed = true,
               .shadow = false});
  const char drive = PanelDrive(s);
  editor::EditResult r = editor::EditFile(
      s, {.FileName = TreeFilePath(s, drive),
          .Kind = ui::EditorKind::TreeList,
          .Top = frame.Y1,
          .Left = frame.X1,
          .Bottom = frame.Y2,
          .Right = frame.X2,
          .InitialLine = start,
          .TreeTitle = [&](int line, int width) { return TopLine(t, drive, line, width); }});
  ui::CloseBox(s, box);
  ui::RestoreCursor(s, cursor);
  if (r.Error != ui::Msg{}) {
    ui::ShowMessage(s, r.Error);
    return 0;
  }
  return r.Value;
}

}  // namespace

int FindPanelLine(Session& s, const TreeTable& t) {
  std::string dir = ui::StripBackslash(PanelDirectory(s));
  if (dir.size() <= 3) return RootLine;
  int line = FindCurrentLine(t, dir.substr(2));
  if (line > 0) return line;
  ui::ShowMessage(s, ui::Msg::DirectoryNotInTree);
  return RootLine;
}

void GoToTreeLine(Session& s, const TreeTable& t, int line) {
  const std::string root = std::string(1, PanelDrive(s)) + ":\\";
  std::string path = root.substr(0, 2) + LineToPath(t, line);
  std::string chosen;
  if (path.size() <= 2 || ui::DirExists(s, path)) {
    chosen = ui::AddBackslash(path);
    if (chosen == PanelDirectory(s)) return;
  } else {
    ui::ShowMessage(s, ui::Msg::FindDirectory);
    chosen = root;
  }
  s.panels.TreeChosenDirectory = chosen;
  s.loop.CommandCode = key::TreeChosen;
  s.loop.EndRequest = true;
  s.loop.Redraw = true;
}

void TreeCommand(Session& s) {
  TreeTable t;
  if (!LoadTree(s, t, false)) return;
  const int start = FindPanelLine(s, t);
  for (;;) {
    int chosen = ShowWindow(s, t, start);
    if (chosen == 0) return;
    if (chosen > 0) return GoToTreeLine(s, t, chosen);
    // F5: a new scan, then the window again.
    if (!LoadTree(s, t, true)) return;
  }
}

}  // namespace pellmar::tree
