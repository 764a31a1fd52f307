// The drive scan and the tree file.
#include "tree/tree_scan.hpp"

#include "fileops/operation_ui.hpp"
#include "fileops/progress_window.hpp"
#include "fileops/tree_walker.hpp"
#include "platform/dos.hpp"
#include "platform/host.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"
#include "ui/text_lines.hpp"

namespace pellmar::tree {

namespace {

constexpr uint8_t TreeFileAttr =
    platform::AttrReadOnly | platform::AttrHidden | platform::AttrArchive;

// The directory counter on the panels' bottom row.
void ShowCount(Session& s, int count) {
  int column = s.prog.ActivePanel == 1 && !s.panel[2].Visible ? 35 : 75;
  ui::PutText(s, ui::PadLeft(ui::IntText(count), 5), s.prog.PanelBottomRow, column,
              ui::SlotColor(s.screen, ui::Slot::MenuItem));
}

// Writes the table as the tree file: to the side, then into place with its attributes.
bool WriteTreeFile(Session& s, const std::string& path, const TreeTable& t) {
  int handle = 0;
  if (s.dos.CreateSide(path, {.Replace = true}, handle) != platform::DosOk) return false;
  std::string text = TreeFileText(t);
  size_t done = 0;
  if (s.dos.Write(handle, text.data(), text.size(), done) != platform::DosOk ||
      done != text.size()) {
    (void)s.dos.AbandonSide(handle);
    return false;
  }
  return s.dos.CommitSide(handle, TreeFileAttr) == platform::DosOk;
}

// The old tree file's attributes while a scan runs: a file the user (or the last scan)
// made read-only is cleared so that it can be rewritten, and gets its attributes back
// when no new file is written.
struct OldTreeFile {
  Session& s;
  std::string path;
  bool exists = false, cleared = false;
  uint8_t attr = 0;

  OldTreeFile(Session& s, std::string p) : s(s), path(std::move(p)) {
    exists = s.dos.GetAttr(path, attr) == platform::DosOk;
    if (exists && attr != 0) cleared = s.dos.SetAttr(path, 0) == platform::DosOk;
  }
  void Keep() { cleared = false; }
  ~OldTreeFile() {
    if (cleared) (void)s.dos.SetAttr(path, attr);
  }
};

// The per-directory step of the scan: one line per directory found, the counter on the
// screen, and the end of the walk when the user stops it, the table is full or a
// directory lies too deep.
class ScanVisitor : public fileops::WalkVisitor {
 public:
  ScanVisitor(Session& s, TreeTable& t) : s_(s), t_(t) {}
  bool Directory(std::string_view parent, std::string_view name) override {
    if (fileops::AskStopProcess(s_)) return End(0);
    AddResult added = AddDirectory(t_, parent, name);
    if (added == AddResult::TooMany) return End(-1);
    ShowCount(s_, t_.Count() - HeaderLines);
    if (added == AddResult::TooDeep) return End(0);
    return true;
  }
  // 1 while the scan ran through, 0 when it was stopped or went too deep, -1 when there
  // were too many directories.
  int State() const { return state_; }

 private:
  bool End(int state) {
    state_ = state;
    return false;
  }
  Session& s_;
  TreeTable& t_;
  int state_ = 1;
};

}  // namespace

std::string TreeFilePath(Session& s, char drive) {
  return std::string(1, drive) + ":\\" + s.prog.BaseName + ".TRE";
}

bool AskSkipIgnored(Session& s, bool& skip) {
  uint8_t answer = ui::AskChoice(s, "Skip defined ignored directories?", {"Yes", "No"},
                                 {.defaultKey = 'Y', .help = ui::Help::SkipIgnored});
  if (answer == 0) return false;
  skip = answer == 'Y';
  return true;
}

bool BuildTree(Session& s, bool skipIgnored) {
  auto& p = s.ActiveP();
  const char drive = p.Path.empty() ? s.dos.CurrentDrive() : p.Path[0];
  const std::string path = TreeFilePath(s, drive);
  OldTreeFile old(s, path);
  // Can the root be written? A temporary beside the tree file tells without touching
  // any file of the user's.
  {
    int handle = 0;
    if (s.dos.CreateSide(path, {.Replace = true}, handle) != platform::DosOk) {
      ui::ShowMessage(s, ui::Msg::NoWriteRights);
      return false;
    }
    (void)s.dos.AbandonSide(handle);
  }
  const std::string panelDir = ui::StripBackslash(s.dos.FullPath(ui::StripBackslash(p.Path)));

  TreeTable t;
  platform::LocalTime now = platform::Now();
  FillHeader(t, now.Month, now.Day, now.Year);

  ScanVisitor visitor(s, t);
  fileops::DialogUi dialogs(s);
  s.input.ScanInProgress = true;
  ui::FKeyBar(s, ui::BarState::Message, "");
  (void)fileops::WalkTree(s, dialogs, std::string(1, drive) + ":\\", "",
                          fileops::WalkMode::ScanTree,
                          {.skipIgnored = skipIgnored, .visitor = &visitor});
  s.input.ScanInProgress = false;
  const int state = visitor.State();

  bool ok = state != 0;
  if (!ok) {
    ui::ShowMessage(s, ui::Msg::TreeTooLarge);
  } else {
    DrawConnectors(t);
    if (state == -1) ui::ShowMessage(s, ui::Msg::TreeTooLarge);
    if (WriteTreeFile(s, path, t)) {
      old.Keep();
    } else {
      ui::ShowMessage(s, ui::Msg::NoWriteRights);
      ok = false;
    }
  }
  (void)s.dos.ChDir(panelDir);
  return ok;
}

bool ReadTree(Session& s, TreeTable& t) {
  auto& p = s.ActiveP();
  const char drive = p.Path.empty() ? s.dos.CurrentDrive() : p.Path[0];
  ui::TextLines lines = ui::ReadTextLines(s, TreeFilePath(s, drive), MaxTreeLines, MaxReadLine);
  if (lines.Error != platform::DosOk || lines.Cut) return false;
  // The window shows the text up to an end-of-text byte, as the editor reads it: the
  // table ends there too, so that its lines are the window's.
  for (size_t i = 0; i < lines.Lines.size(); ++i) {
    size_t eot = lines.Lines[i].find('\x1A');
    if (eot == std::string::npos) continue;
    lines.Lines[i].resize(eot);
    lines.Lines.resize(lines.Lines[i].empty() ? i : i + 1);
    break;
  }
  if (lines.Lines.size() < HeaderLines + 1) return false;
  t = TableOfLines(lines.Lines);
  return true;
}

}  // namespace pellmar::tree
