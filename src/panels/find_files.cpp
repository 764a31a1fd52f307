// Find files and the last found-files list.
#include "panels/find_files.hpp"

#include <optional>

#include "fileops/operation_ui.hpp"
#include "fileops/progress_window.hpp"
#include "fileops/tree_walker.hpp"
#include "panels/file_search.hpp"
#include "panels/found_list.hpp"
#include "panels/scan.hpp"
#include "platform/keys.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

// Walks the tree below the active panel's directory, gathers the paths of matching files in the
// shared menu lines and lets the user pick one. FindFiles asks for the pattern and text, then
// SearchTree runs the tree walker with two helpers: FindUi shows the directory being walked, and
// FindVisitor tests each file and stores its path. ChooseFound shows the lines and only records
// the jump in the session, for the panel routine to carry out. LastFoundList enters at that same
// step with paths read from the list file. Both callers must allocate the menu lines first and
// free them afterwards.
constexpr int MaxFound = 1000;
constexpr size_t MaxFoundPath = 78;  // a found path must be shorter

// The search's side of the walk: it asks nothing and shows where it is.
class FindUi : public fileops::OperationUi {
 public:
  explicit FindUi(Session& s) : s_(s) {}
  // The answers here and below are the ones that leave files alone: skip, no and false.
  fileops::OverwriteAnswer AskOverwrite() override { return fileops::OverwriteAnswer::Skip; }
  bool AskReadOnly(int, std::string_view) override { return false; }
  void NotExpert() override {}
  void OutOfMemory() override {}
  void CopyFailed(bool) override {}
  // Stopping is left to the visitor, whose KeyStops reads the keyboard and ends the walk by
  // returning false.
  bool StopRequested() override { return false; }
  fileops::WipeAnswer AskWipe() override { return fileops::WipeAnswer::No; }
  void DropTypedKeys() override {}
  void CopyStarted(std::string_view, std::string_view, int64_t, bool) override {}
  void CopyProgress(int64_t, bool) override {}
  void CopyEnded() override {}
  void WalkEntered(std::string_view dir) override {
    ui::FKeyBar(s_, ui::BarState::Message, ui::StripBackslash(dir));
    fileops::PresentThrottled(s_, false);
  }

 private:
  Session& s_;
};

// Collects the files that match into the menu lines.
class FindVisitor : public fileops::WalkVisitor {
 public:
  FindVisitor(Session& s, std::string pattern, std::string_view text)
      : s_(s), pattern_(std::move(pattern)) {
    // Without a text there is no TextSearch, and a match on the name alone is enough.
    if (!text.empty()) search_.emplace(text);
  }

  bool Directory(std::string_view, std::string_view) override { return !KeyStops(false); }

  // True goes on with the walk and false ends it. The cheap test on the name comes first, so a
  // file is opened only when its name matches and there is a text to look for.
  bool HeldFile(platform::WalkDir& dir, const platform::WalkEntry& entry,
                std::string_view dirPath) override {
    const std::string& name = entry.Name;
    if (name.empty() || name[0] == '.' || !platform::MatchDosPattern(pattern_, name)) return true;
    std::string path = std::string(dirPath) + name;
    if (search_) {
      int handle = 0;
      // Opened in the held directory: a FIFO, a device or a socket is refused there.
      if (s_.dos.WalkOpenFile(dir, entry, handle) != platform::DosOk) return true;
      // HandleContains closes the handle whatever its result, so none of the returns below has to.
      Contains c = search_->HandleContains(s_, handle, [this] { return KeyStops(true); });
      if (c == Contains::Interrupted) return false;
      if (c == Contains::No) return true;
    }
    // A matching path of 78 characters or more is left out without being counted; 77 is the
    // longest kept.
    if (path.size() >= MaxFoundPath) return true;
    // The cut is noted only when one more match turns up than there are lines. With 1000 lines,
    // exactly 1000 matches are not a cut; the next one is.
    if (count_ >= s_.screen.MenuLineCount) {
      cut_ = true;
      return false;  // the list is full: nothing more can be kept
    }
    s_.screen.MenuLines[static_cast<size_t>(count_++)] = path;
    int column = s_.prog.ActivePanel == 1 && !s_.panel[2].Visible ? 35 : 75;
    ui::PutText(s_, ui::PadLeft(ui::IntText(count_), 5), s_.prog.PanelBottomRow, column,
                ui::SlotColor(s_.screen, ui::Slot::MenuItem));
    return true;
  }

  int Count() const { return count_; }
  bool Interrupted() const { return interrupted_; }
  bool Cut() const { return cut_; }

 private:
  // A key pressed stops the whole search (the key is used up); in the text search of a
  // file the space bar does not.
  bool KeyStops(bool inFile) {
    // Once stopped, it stays stopped, and later calls take no more keys from the keyboard.
    if (interrupted_) return true;
    if (!ui::KeyPressed(s_)) return false;
    uint8_t key = ui::GetKey(s_);
    // The space has already been read by GetKey, so it is used up although the search goes on.
    if (inFile && key == ' ') return false;
    interrupted_ = true;
    return true;
  }

  Session& s_;
  std::string pattern_;
  std::optional<TextSearch> search_;
  int count_ = 0;
  bool cut_ = false, interrupted_ = false;
};

// Shows the menu lines as the found-files list and, when a file was chosen, sets up the
// jump to it that the panel routine carries out.
void ChooseFound(Session& s) {
  FoundChoice choice = FoundFilesMenu(s, ui::Help::FoundFiles);
  if (choice.item < 1) return;
  const std::string& line = s.screen.MenuLines[static_cast<size_t>(choice.item - 1)];
  // The path is taken from the third character on, as in WriteFoundList. Both read the lines after
  // the menu has been shown, whereas the search stores the bare path.
  std::string path = line.size() > 2 ? line.substr(2) : std::string();
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return;
  std::string dir = ui::StripBackslash(path.substr(0, slash + 1));
  // A list shown again may name a directory removed since (or a drive not there now).
  if (!ui::DirExists(s, dir)) {
    ui::ShowMessage(s, ui::Msg::FindDirectory);
    return;
  }
  s.panels.FoundDirectory = dir;
  s.panels.FoundName = path.substr(slash + 1);
  // Stays 0 when the file was chosen without one of the four view and edit keys.
  s.panels.FoundViewKey = choice.request == FoundRequest::View      ? key::F3
                          : choice.request == FoundRequest::Edit    ? key::F4
                          : choice.request == FoundRequest::AltView ? key::AltF3
                          : choice.request == FoundRequest::AltEdit ? key::AltF4
                                                                    : 0;
  // Nothing is opened here. The flag, the Enter command and the end request together make the jump
  // happen after this routine has returned.
  s.panels.GoToFound = true;
  s.loop.CommandCode = key::Enter;
  s.loop.EndRequest = true;
}

}  // namespace

SearchResult SearchTree(Session& s, std::string_view start, std::string_view pattern,
                        std::string_view text, bool skipIgnored) {
  FindVisitor visitor(s, std::string(pattern), text);
  FindUi findUi(s);
  // The flag must be set only while the walk runs, so it is cleared straight after. The outcome is
  // read from the visitor, because a walk ended by a key or a full list is not an error.
  s.input.ScanInProgress = true;
  ui::FKeyBar(s, ui::BarState::Message, ui::StripBackslash(start));
  (void)fileops::WalkTree(s, findUi, start, "", fileops::WalkMode::ScanTree,
                          {.skipIgnored = skipIgnored, .visitor = &visitor});
  s.input.ScanInProgress = false;
  return {visitor.Count(), visitor.Interrupted(), visitor.Cut()};
}

void FindFiles(Session& s, bool skipIgnored) {
  auto& p = s.ActiveP();
  // Current counts from 1, so the range is checked before it is used as an index. An empty panel
  // or a placeholder entry only gives a click.
  if (p.Count < 1 || p.Current < 1 || p.Current > p.Count ||
      IsPlaceholder(p.Entries[static_cast<size_t>(p.Current - 1)])) {
    ui::Click(s);
    return;
  }
  // Drops a jump left from an earlier search, so that cancelling below cannot set it off.
  s.panels.GoToFound = false;
  const ui::Placement over = ui::OverPanel(s.prog.ActivePanel);
  std::string pattern = s.panels.FindPattern;
  if (ui::PromptBox(s, " Find files ", pattern,
                    {.width = 12,
                     .maxLength = 12,
                     .upperCase = true,
                     .placement = over,
                     .help = ui::Help::FindFiles})
          .cancelled)
    return;
  if (BadFindPattern(pattern)) {
    ui::ShowMessage(s, ui::Msg::FindColonOrBackslash);
    return;
  }
  std::string text = s.panels.FindText;
  if (ui::PromptBox(s, " Find text? ", text,
                    {.width = 26, .maxLength = 26, .placement = over, .help = ui::Help::FindFiles})
          .cancelled)
    return;
  // The text and pattern are remembered only after both prompts were confirmed; cancelling either
  // one keeps the previous pair.
  s.panels.FindText = text;
  // Trimming comes before shortening, so leading blanks do not use up the eight characters of the
  // name. A pattern that ends up empty means all files.
  pattern = ShortenPattern(ui::Trim(pattern));
  if (pattern.empty()) pattern = "*.*";
  s.panels.FindPattern = pattern;
  s.panels.FoundSearchText = pattern;

  // Made absolute before the walk, because the same path is used at the end to set the current
  // directory again.
  const std::string start = ui::AddBackslash(s.dos.FullPath(ui::StripBackslash(p.Path)));
  ui::AllocMenuLines(s, MaxFound);
  SearchResult found = SearchTree(s, start, platform::DosUpper(pattern), text, skipIgnored);
  ui::FKeyBar(s, ui::BarState::Off);

  if (found.Interrupted) {
    // Stopped by a key: no list.
  } else if (found.Count == 0) {
    std::string where = start + pattern;
    std::string note = text.empty() ? "No " + ui::CutMiddle(where, 70)
                                    : "No \"" + text + "\" found in " + ui::CutMiddle(where, 30);
    ui::ShowMessage(s, ui::Msg::Detail, {.detail = note});
  } else {
    // The menu opens on the remembered item, so a new list has to start at its first line.
    s.screen.RememberedItem = 1;
    ChooseFound(s);
  }
  ui::FreeMenuLines(s);
  (void)s.dos.ChDir(ui::StripBackslash(start));
}

void LastFoundList(Session& s) {
  FoundListFile list = ReadFoundList(s, MaxFound);
  if (list.Position == 0 || list.Paths.empty()) {
    ui::Click(s);
    return;
  }
  ui::AllocMenuLines(s, MaxFound);
  // ReadFoundList returns at most MaxFound paths, the number of lines just allocated, so the index
  // stays in range.
  for (size_t i = 0; i < list.Paths.size(); ++i) s.screen.MenuLines[i] = list.Paths[i];
  // The stored position may not fit the list: 40 with 12 paths becomes 12. The check for an empty
  // list above keeps the upper bound from falling below 1.
  s.screen.RememberedItem = std::clamp(list.Position, 1, static_cast<int>(list.Paths.size()));
  ChooseFound(s);
  ui::FreeMenuLines(s);
}

}  // namespace pellmar::panels
