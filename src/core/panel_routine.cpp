// The panel routine and the key table of panel mode. Keys reach the routine through the
// command line's input field, which ends on every key it does not handle itself; the
// routine then carries out the panel command or returns to the main loop with the
// command code. Commands for the panel that is not active are carried out by stuffing
// "switch panels, the key, switch panels".
#include "core/panel_routine.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "config/setup_dialog.hpp"
#include "core/command_line.hpp"
#include "core/main_loop.hpp"
#include "editor/help_viewer.hpp"
#include "exec/run_command.hpp"
#include "fileops/delete.hpp"
#include "fileops/file_commands.hpp"
#include "lists/history.hpp"
#include "lists/network_log.hpp"
#include "panels/batch_builder.hpp"
#include "panels/compare.hpp"
#include "panels/cursor.hpp"
#include "panels/descriptions.hpp"
#include "panels/display.hpp"
#include "panels/filters.hpp"
#include "panels/find_files.hpp"
#include "panels/go_to.hpp"
#include "panels/launch.hpp"
#include "panels/panel_modes.hpp"
#include "panels/print_files.hpp"
#include "panels/scan.hpp"
#include "panels/sort.hpp"
#include "panels/tags.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "tree/tree_window.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::core {

namespace k = ui::key;

namespace {

panels::PanelState& PanelOf(Session& s, int n) { return s.panel[static_cast<size_t>(n)]; }

bool OtherShowsList(Session& s) {
  return s.OtherP().Visible && !s.panels.ViewerMode && !s.panels.StatusMode;
}

// A command that concerns panel `target`: done here when it is the active panel,
// otherwise through the keys "switch panels, key, switch panels".
bool ForPanel(Session& s, int target, uint8_t key) {
  if (target == s.prog.ActivePanel) return true;
  // Panels cannot be switched while the other one is off or shows the viewer, the status
  // panel or the browse partner; the keys would come back here for ever.
  if (!s.OtherP().Visible || s.panels.ViewerMode || s.panels.StatusMode || s.panels.BrowseMode) {
    ui::Click(s);
    return false;
  }
  ui::StuffForOtherPanel(s, key);
  return false;
}

// Reads the panel again from the ScanMask its caller set (Enter on a directory, Ctrl+\).
void ReloadFromMask(Session& s, int n) {
  s.loop.FirstLoad = true;
  s.loop.Redraw = true;
  s.panels.Reload = true;
  panels::ReloadPanel(s, n);
  s.loop.FirstLoad = false;
  panels::PlaceWindow(s, n, true, true);
}

// Ctrl+R and the commands that change what a panel lists: the main loop rescans.
void RequestRescan(Session& s) {
  s.loop.ReloadActive = true;
  s.loop.EndRequest = true;
}

// Enter on a directory, Ctrl+PgUp and Ctrl+PgDn: go into the directory under the cursor
// (or to the parent for "..").
void EnterDirectory(Session& s, int n) {
  auto& p = PanelOf(s, n);
  if (p.Count < 1 || p.Current < 1 || p.Current > p.Count) return;
  const auto& e = p.Entries[static_cast<size_t>(p.Current - 1)];
  if (!panels::IsDirectory(e) || panels::IsPlaceholder(e)) return;
  std::string name = panels::PlainName(e);
  std::string path = s.dos.FullPath(ui::StripBackslash(p.Path));
  if (name == "..") {
    std::string dir = ui::StripBackslash(path);
    size_t slash = dir.rfind('\\');
    s.panels.GoToName = slash == std::string::npos ? std::string() : dir.substr(slash + 1);
  }
  // A new directory starts with the cursor at the top (or on the directory just left).
  p.SavedCurrent = 0;
  p.ScanMask = ui::AddBackslash(ui::AddBackslash(path) + name) + "*.*";
  ReloadFromMask(s, n);
}

void GoToRoot(Session& s, int n) {
  auto& p = PanelOf(s, n);
  p.Path = p.Path.substr(0, 2) + "\\";
  p.ScanMask = p.Path + "*.*";
  p.SavedCurrent = 0;
  ReloadFromMask(s, n);
}

// Switch panels (SwitchPanels): the cursor bar moves to the other panel.
void SwitchPanels(Session& s) {
  if (s.panels.ViewerMode || s.panels.StatusMode || s.panels.BrowseMode) return;
  if (!s.OtherP().Visible) {
    s.loop.CommandCode = k::SwapPanels;
    s.loop.EndRequest = true;
    return;
  }
  int old = s.prog.ActivePanel;
  s.loop.Interactive = false;
  panels::PlaceWindow(s, old, false, true);
  panels::DrawEntry(s, old, PanelOf(s, old).Current, PanelOf(s, old).Row, PanelOf(s, old).Column,
                    panels::EntryColor(s, old, PanelOf(s, old).Current), false);
  s.loop.Interactive = true;
  std::swap(s.prog.ActivePanel, s.prog.OtherPanel);
  panels::DrawHeaderRow(s, old);  // a host name shown there belonged to the cursor
  panels::DrawTitle(s, s.prog.OtherPanel, true, true);
  panels::EnterPanelDirectory(s, s.prog.ActivePanel, true);
  s.loop.EndRequest = true;
  s.loop.CommandCode = 0;
}

// Ctrl+F1 / Ctrl+F2: switch the left or right panel on or off.
void TogglePanelSide(Session& s, int target) {
  if (s.panels.BrowseMode && target == s.prog.ActivePanel) {
    ui::Click(s);
    return;
  }
  int otherSide = 3 - target;
  if (PanelOf(s, target).Visible && !PanelOf(s, otherSide).Visible)
    ui::StuffKeys(s, {k::CtrlO});
  else if (PanelOf(s, target).Visible && PanelOf(s, otherSide).Visible &&
           target == s.prog.ActivePanel)
    ui::StuffKeys(s, {k::SwitchPanels, k::CtrlP});
  else
    ui::StuffKeys(s, {k::CtrlP});
}

void SwapCommand(Session& s) {
  std::string a = ui::AddBackslash(s.dos.FullPath(ui::StripBackslash(s.ActiveP().Path)));
  std::string o = ui::AddBackslash(s.dos.FullPath(ui::StripBackslash(s.OtherP().Path)));
  if (s.OtherP().Visible && a == o) {
    ui::Click(s);
    return;
  }
  // The cursor goes with the active panel's directory to the other side.
  if (OtherShowsList(s)) std::swap(s.prog.ActivePanel, s.prog.OtherPanel);
  s.loop.CommandCode = k::SwapPanels;
  s.loop.EndRequest = true;
}

void ExitWith(Session& s, uint8_t codeValue) {
  s.loop.CommandCode = codeValue;
  s.loop.EndRequest = true;
}

bool IsSearchKey(Session& s, uint8_t key, bool altKey) {
  if (altKey) return (key >= 'A' && key <= 'Z') || key == '-' || (key >= '0' && key <= '9');
  return !s.loop.QuickSearchText.empty() && (key == k::Backspace || (key >= 32 && key <= 126));
}

}  // namespace

void RequestEnd(Session& s) { s.loop.EndRequest = true; }

void QuickSearch(Session& s, int n, uint8_t key) {
  auto& text = s.loop.QuickSearchText;
  if (key == k::Backspace) {
    if (!text.empty()) text.pop_back();
  } else {
    char c = key == ' ' ? '.' : static_cast<char>(key);
    c = static_cast<char>(platform::DosUpper(static_cast<unsigned char>(c)));
    if (text.size() < 12) text += c;
  }
  auto& p = PanelOf(s, n);
  if (p.Count < 1) return;
  int start = p.Current < 1 || p.Current > p.Count ? 1 : p.Current;
  int i = start;
  do {
    std::string name = panels::PlainName(p.Entries[static_cast<size_t>(i - 1)]);
    if (name.compare(0, text.size(), text) == 0) {
      p.Row += i - p.Current;
      p.Current = i;
      return;
    }
    i = i == p.Count ? 1 : i + 1;
  } while (i != start);
  text.clear();
  ui::Click(s);
}

namespace {

// The key table of panel mode: each row names its keys, the panel it concerns and its
// command. A row for the left or the right panel runs at once when that panel is the
// active one and is otherwise carried out there through stuffed keys (ForPanel); every
// other row works on the active panel n. Keys of no row beep.
enum class For : uint8_t { Active, Left, Right };

using Handler = void (*)(Session& s, int n, uint8_t key);

struct KeyRow {
  std::array<uint8_t, 3> Keys;  // unused places are 0
  For Panel;
  Handler Run;
};

void NeedsOtherList(Session& s, void (*command)(Session&)) {
  if (s.panels.ViewerMode || s.panels.StatusMode)
    ui::ShowMessage(s, ui::Msg::OtherPanelState);
  else
    command(s);
}

void UpOneDirectory(Session& s, int n, uint8_t) {
  auto& p = PanelOf(s, n);
  if (p.Count < 1 || !panels::IsParent(p.Entries[0])) return;
  p.Current = p.Top = p.Row = p.Column = 1;
  ExitWith(s, k::Enter);
}

void DownIntoDirectory(Session& s, int n, uint8_t) {
  auto& p = PanelOf(s, n);
  if (p.Current < 1 || p.Current > p.Count) return;
  const auto& e = p.Entries[static_cast<size_t>(p.Current - 1)];
  if (panels::IsDirectory(e) && !panels::IsParent(e)) ExitWith(s, k::Enter);
}

void TabKey(Session& s, int, uint8_t) {
  if (s.panels.BrowseMode) {
    ui::StuffKeys(s, {k::CtrlB, k::SwitchPanels});
  } else if (s.panels.ViewerMode) {
    if (s.OtherP().Visible)
      ui::StuffKeys(s, {k::F3});
    else
      ui::Click(s);
  } else if (s.panels.StatusMode) {
    if (s.OtherP().Visible)
      panels::EditDescription(s);
    else
      ui::Click(s);
  } else {
    SwitchPanels(s);
  }
}

void LinesKey(Session& s, int, uint8_t key) {
  if (s.console.Rows() < 43)
    ui::Click(s);
  else
    ExitWith(s, key);
}

void CompareKey(Session& s, int, uint8_t key) {
  if (!OtherShowsList(s))
    ui::ShowMessage(s, ui::Msg::OtherPanelState);
  else
    panels::ComparePanels(s, key == k::CtrlK);
}

// Shift+F1 / Shift+F2: the sort dialog of the left or right panel, which must be on.
void SortSideKey(Session& s, int, uint8_t key) {
  int target = key == k::ShiftF1 ? 1 : 2;
  if (!PanelOf(s, target).Visible || (s.panels.BrowseMode && target != s.prog.ActivePanel))
    ui::Click(s);
  else
    panels::SortDialog(s, target, true);
}

// F9: the panel is read again in the quick directory chosen.
void QuickDirectoryKey(Session& s, int n, uint8_t) {
  if (!panels::QuickDirectoryCommand(s, n)) return;
  auto& p = PanelOf(s, n);
  p.Path = ui::AddBackslash(p.Path);
  p.ScanMask = p.Path + "*.*";
  p.SavedCurrent = 0;
  s.loop.FirstLoad = true;
  ReloadFromMask(s, n);
}

void ViewEditKey(Session& s, int n, uint8_t key) { panels::OpenEntry(s, n, key); }

void HotkeyKey(Session& s, int, uint8_t key) { panels::Hotkey(s, key - k::CtrlShiftF1 + 1); }

constexpr KeyRow PanelKeys[] = {
    // Cursor commands.
    {{k::Up}, For::Active, [](Session& s, int n, uint8_t) { panels::CursorUp(PanelOf(s, n)); }},
    {{k::Down}, For::Active, [](Session& s, int n, uint8_t) { panels::CursorDown(PanelOf(s, n)); }},
    {{k::PgUp},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::CursorPageUp(PanelOf(s, n)); }},
    {{k::PgDn},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::CursorPageDown(PanelOf(s, n)); }},
    {{k::Home}, For::Active, [](Session& s, int n, uint8_t) { panels::CursorHome(PanelOf(s, n)); }},
    {{k::End}, For::Active, [](Session& s, int n, uint8_t) { panels::CursorEnd(PanelOf(s, n)); }},
    {{k::Left}, For::Active, [](Session& s, int n, uint8_t) { panels::CursorLeft(PanelOf(s, n)); }},
    {{k::Right},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::CursorRight(PanelOf(s, n)); }},
    {{k::CtrlPgUp}, For::Active, UpOneDirectory},
    {{k::CtrlPgDn}, For::Active, DownIntoDirectory},
    {{k::CtrlBackslash}, For::Active, [](Session& s, int n, uint8_t) { GoToRoot(s, n); }},

    // Panels on and off, swap, height, lines, the DOS screen.
    {{k::Tab}, For::Active, TabKey},
    {{k::SwitchPanels}, For::Active, [](Session& s, int, uint8_t) { SwitchPanels(s); }},
    {{k::OtherPanelToggle},
     For::Active,
     [](Session& s, int, uint8_t key) {
       s.loop.PanelToggleRequest = s.prog.OtherPanel;
       ExitWith(s, key);
     }},
    {{k::CtrlF1}, For::Active, [](Session& s, int, uint8_t) { TogglePanelSide(s, 1); }},
    {{k::CtrlF2}, For::Active, [](Session& s, int, uint8_t) { TogglePanelSide(s, 2); }},
    {{k::CtrlU}, For::Active, [](Session& s, int, uint8_t) { SwapCommand(s); }},
    {{k::CtrlQ, k::ShiftF9},
     For::Active,
     [](Session& s, int, uint8_t) { ExitWith(s, k::ShiftF9); }},
    {{k::AltF9}, For::Active, LinesKey},
    {{k::PanelsCommand, k::ColorsChanged},
     For::Active,
     [](Session& s, int, uint8_t key) { ExitWith(s, key); }},

    // Panel modes.
    {{k::CtrlB, k::CtrlF6}, For::Active, [](Session& s, int, uint8_t) { panels::ToggleBrowse(s); }},
    {{k::CtrlL, k::CtrlF7}, For::Active, [](Session& s, int, uint8_t) { panels::ToggleStatus(s); }},
    {{k::CtrlV, k::CtrlF3}, For::Active, [](Session& s, int, uint8_t) { panels::ToggleViewer(s); }},
    {{k::CtrlW, k::CtrlF9},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::ToggleWidth(s, n); }},
    {{k::WidthLeft}, For::Left, [](Session& s, int n, uint8_t) { panels::ToggleWidth(s, n); }},
    {{k::WidthRight}, For::Right, [](Session& s, int n, uint8_t) { panels::ToggleWidth(s, n); }},
    {{k::CtrlD, k::CtrlF8},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::ToggleData(s, n); }},
    {{k::DataLeft}, For::Left, [](Session& s, int n, uint8_t) { panels::ToggleData(s, n); }},
    {{k::DataRight}, For::Right, [](Session& s, int n, uint8_t) { panels::ToggleData(s, n); }},
    {{k::CtrlG}, For::Active, [](Session& s, int, uint8_t) { panels::ToggleGhost(s); }},
    {{k::CtrlR}, For::Active, [](Session& s, int, uint8_t) { RequestRescan(s); }},
    {{k::RescanLeft}, For::Left, [](Session& s, int, uint8_t) { RequestRescan(s); }},
    {{k::RescanRight}, For::Right, [](Session& s, int, uint8_t) { RequestRescan(s); }},

    // Tagging, sorting, filters.
    {{k::Ins}, For::Active, [](Session& s, int n, uint8_t) { panels::ToggleTag(s, n); }},
    {{'+'}, For::Active, [](Session& s, int n, uint8_t) { panels::TagByPattern(s, n); }},
    {{'-'}, For::Active, [](Session& s, int n, uint8_t) { panels::UntagByPattern(s, n); }},
    {{'*'}, For::Active, [](Session& s, int n, uint8_t) { panels::InvertTags(s, n); }},
    {{k::InvertLeft}, For::Left, [](Session& s, int n, uint8_t) { panels::InvertTags(s, n); }},
    {{k::InvertRight}, For::Right, [](Session& s, int n, uint8_t) { panels::InvertTags(s, n); }},
    {{k::CtrlC, k::CtrlK}, For::Active, CompareKey},
    {{k::CtrlS, k::SortAlt, k::SortAltSpace},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::SortDialog(s, n); }},
    {{k::ShiftF1, k::ShiftF2}, For::Active, SortSideKey},
    {{k::CtrlF, k::FilterAlt, k::FilterAltStar},
     For::Active,
     [](Session& s, int n, uint8_t) { panels::FilterDialog(s, n); }},

    // File operations.
    {{k::F5}, For::Active, [](Session& s, int, uint8_t) { fileops::CopyCommand(s); }},
    {{k::F6}, For::Active, [](Session& s, int, uint8_t) { fileops::RenMovCommand(s); }},
    {{k::F7}, For::Active, [](Session& s, int, uint8_t) { fileops::MkDirCommand(s); }},
    {{k::F8}, For::Active, [](Session& s, int, uint8_t) { fileops::DeleteCommand(s); }},
    {{k::CtrlA, k::ShiftF5},
     For::Active,
     [](Session& s, int, uint8_t) { fileops::AttribCommand(s); }},
    {{k::ShiftF6}, For::Active, [](Session& s, int, uint8_t) { fileops::TouchCommand(s); }},
    {{k::ShiftF8}, For::Active, [](Session& s, int, uint8_t) { fileops::TotalCommand(s); }},
    {{k::AltF5},
     For::Active,
     [](Session& s, int, uint8_t) { NeedsOtherList(s, fileops::XcopyCommand); }},
    {{k::AltF6},
     For::Active,
     [](Session& s, int, uint8_t) { NeedsOtherList(s, fileops::YmoveCommand); }},
    // Viewing, editing and running files, the batch builder, the user menus and the hotkeys.
    {{k::F3, k::AltF3, k::ShiftF3}, For::Active, ViewEditKey},
    {{k::F4, k::AltF4, k::ShiftF4}, For::Active, ViewEditKey},
    {{k::CtrlF4}, For::Active, ViewEditKey},
    {{k::CtrlF5}, For::Active, [](Session& s, int, uint8_t) { panels::BuildBatchList(s); }},
    {{'=', k::CtrlF10}, For::Active, [](Session& s, int, uint8_t) { panels::UserMenu(s, 1); }},
    {{k::AltEquals}, For::Active, [](Session& s, int, uint8_t) { panels::UserMenu(s, 2); }},
    {{k::CtrlShiftF1, k::CtrlShiftF1 + 1, k::CtrlShiftF1 + 2}, For::Active, HotkeyKey},
    {{k::CtrlShiftF1 + 3, k::CtrlShiftF1 + 4, k::CtrlShiftF1 + 5}, For::Active, HotkeyKey},
    {{k::CtrlShiftF1 + 6, k::CtrlShiftF1 + 7, k::CtrlShiftF1 + 8}, For::Active, HotkeyKey},
    {{k::CtrlShiftF10}, For::Active, HotkeyKey},

    // The command lists: "~" comes back from a defined-commands menu left with Esc.
    {{k::CtrlY}, For::Active, [](Session& s, int, uint8_t) { lists::EditDefinedCommands(s); }},
    {{'~'}, For::Active, [](Session&, int, uint8_t) {}},
    {{k::AltF1}, For::Active, [](Session& s, int, uint8_t) { panels::GoToDrive(s, 1); }},
    {{k::AltF2}, For::Active, [](Session& s, int, uint8_t) { panels::GoToDrive(s, 2); }},
    {{k::F9}, For::Active, QuickDirectoryKey},
    {{k::ShiftF7}, For::Active, [](Session& s, int n, uint8_t) { panels::PrintFiles(s, n); }},
    {{k::ShiftF10},
     For::Active,
     [](Session& s, int, uint8_t) {
       if (config::SetupMenu(s).colorsChanged) ExitWith(s, k::ColorsChanged);
     }},

    // The network log and the to-do file.
    {{k::CtrlN},
     For::Active,
     [](Session& s, int, uint8_t) { lists::OpenNoteFile(s, lists::NoteFile::NetworkLog); }},
    {{k::CtrlT},
     For::Active,
     [](Session& s, int, uint8_t) { lists::OpenNoteFile(s, lists::NoteFile::Todo); }},
    // Find files and the last list of found files.
    {{k::CtrlZ, k::AltF7},
     For::Active,
     [](Session& s, int, uint8_t key) { panels::FindFiles(s, key == k::CtrlZ); }},
    {{'?'}, For::Active, [](Session& s, int, uint8_t) { panels::LastFoundList(s); }},
    // The directory tree.
    {{'/', k::AltF10}, For::Active, [](Session& s, int, uint8_t) { tree::TreeCommand(s); }},
};

}  // namespace

void DispatchPanelKey(Session& s, int n, uint8_t key) {
  for (const KeyRow& row : PanelKeys) {
    if (key == 0 || std::find(row.Keys.begin(), row.Keys.end(), key) == row.Keys.end()) continue;
    if (row.Panel != For::Active && !ForPanel(s, row.Panel == For::Left ? 1 : 2, key)) return;
    row.Run(s, n, key);
    return;
  }
  ui::Click(s);
}

void PanelRoutine(Session& s, int n) {
  auto& p = PanelOf(s, n);
  s.input.Cancelled = false;
  if (s.loop.Redraw && p.Visible) {
    s.panels.Reload = true;
    panels::LoadPanel(s, n);
  } else {
    if (p.SavedCurrent > 0) {
      p.Current = p.SavedCurrent <= p.Count ? p.SavedCurrent : 1;
      p.SavedCurrent = 0;
    }
    // A command may have changed entries (tags, names) without a rescan of this panel.
    if (p.Visible) panels::RedrawPanel(s, n);
  }

  if (n == s.prog.OtherPanel && !p.FullMode && p.Visible && !s.panels.StatusMode &&
      !s.panels.ViewerMode && !s.panels.BrowseMode && p.Current >= 1 && p.Current <= p.Count) {
    ui::PutText(
        s,
        panels::FormatEntry(s, n, p.Current,
                            p.Entries[static_cast<size_t>(p.Current - 1)].Tagged ? '\xB3' : ' '),
        2, p.TextColumn, panels::PanelSlot(s, n, ui::Slot::PanelText));
  }

  s.loop.EndRequest = false;
  s.loop.CommandCode = 0;
  bool browseUpdated = false;
  while (!s.loop.EndRequest && s.loop.CommandCode != k::Enter && !s.prog.Ending) {
    if (p.Visible) panels::PlaceWindow(s, n, true, true);
    s.loop.Redraw = true;
    if (!s.loop.QuickSearchText.empty() && p.Visible) {
      // The name part over the name, the extension over the extension: the column
      // between them is the entry's tag mark.
      const std::string& t = s.loop.QuickSearchText;
      size_t dot = t.find('.');
      int row = p.Row + 2;
      int col = p.TextColumn + (p.Column - 1) * (p.EntryWidth + 1);
      auto attr = static_cast<uint8_t>(panels::PanelSlot(s, n, ui::Slot::CursorBar) | 0x80);
      ui::PutText(s, dot == std::string::npos ? t : ui::PadRight(t.substr(0, dot), 8), row, col,
                  attr);
      if (dot != std::string::npos) ui::PutText(s, t.substr(dot + 1), row, col + 9, attr);
    }
    if (p.Visible) panels::DrawInfoLine(s, n);
    if (!s.loop.Interactive) break;

    p.SavedCurrent = p.Current;
    ui::FKeyBar(s, ui::BarState::Plain);
    // The command line's row is ours: the prompt is written anew each time, so that it
    // always names the current directory.
    if (s.video.CursorRow > s.prog.PanelBottomRow) s.video.CursorColumn = 1;
    exec::BuildPrompt(s);
    if (s.network.NetworkMode) s.network.CurrentLogStamp = lists::LogFileStamp(s);

    // In browse mode the other panel follows the cursor: it is brought up to date once
    // after every command, before the next key is read.
    if (s.panels.BrowseMode && !browseUpdated) {
      panels::UpdateBrowsePartner(s);
      browseUpdated = true;
      continue;
    }

    // No key will come again (the terminal hung up, a key script ended): the program ends.
    if (s.console.Closed() && s.input.Stuffed.empty()) {
      s.prog.Ending = true;
      break;
    }
    CommandLineKey read = ReadCommandLine(s, !s.loop.QuickSearchText.empty());
    if (s.prog.Ending) break;
    browseUpdated = false;
    uint8_t key = read.key;
    if (key == k::Enter && !s.loop.CommandLine.empty()) {
      lists::AddToHistory(s, s.loop.CommandLine);
      s.loop.CommandReady = true;
      s.loop.CommandCode = k::Enter;
      s.loop.QuickSearchText.clear();
      break;
    }
    if (key == k::Esc) s.loop.QuickSearchText.clear();  // Esc is no search key
    if (key == k::Esc && read.cancelled) {
      s.loop.CommandLine.clear();
      continue;
    }
    if (key != k::Esc) s.loop.CommandCode = key;

    std::string dir;
    (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
    if (ui::AddBackslash(dir) != ui::AddBackslash(s.dos.FullPath(ui::StripBackslash(p.Path))))
      p.SavedCurrent = 0;

    if (key == k::Esc) continue;
    if (IsSearchKey(s, key, read.altKey)) {
      QuickSearch(s, n, key);
      s.loop.CommandCode = 0;
      continue;
    }
    s.loop.QuickSearchText.clear();
    if (key == k::Enter) break;
    if (key == '~') {  // the defined-commands menu it opened has had its say
      s.loop.CommandCode = 0;
      continue;
    }
    DispatchPanelKey(s, n, key);
    // A command that changed what the panels list leaves the rescan to the main loop.
    if (s.loop.ReloadActive || s.loop.ReloadOther) s.loop.EndRequest = true;
    if (s.loop.CommandCode != k::Enter && !s.loop.EndRequest) s.loop.CommandCode = 0;
  }

  // After the key loop, by command code.
  uint8_t c = s.loop.CommandCode;
  if (c == k::TreeChosen) {
    p.Path = s.panels.TreeChosenDirectory;
    p.ScanMask = p.Path + "*.*";
    p.SavedCurrent = 0;
    ReloadFromMask(s, n);
    s.loop.CommandCode = 0;
    return;
  }
  if (c == k::Enter || c == k::AltF1 || c == k::AltF2) {
    if (s.loop.DriveChangeRequest || s.loop.CommandReady || s.loop.ReloadActive) return;
    if (s.panels.GoToFound) {
      s.panels.GoToFound = false;
      s.loop.FirstLoad = true;
      p.FilterKind.clear();
      p.ScanMask = ui::AddBackslash(s.panels.FoundDirectory) + "*.*";
      s.panels.GoToName = s.panels.FoundName;
      p.SavedCurrent = 0;
      ReloadFromMask(s, n);
      // F3, F4, Alt+F3 or Alt+F4 in the list: the file is viewed or edited where it now
      // stands under the cursor, and the list comes back afterwards.
      uint8_t view = s.panels.FoundViewKey;
      s.panels.FoundViewKey = 0;
      if (view != 0 && p.Current >= 1 && p.Current <= p.Count &&
          panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]) == s.panels.FoundName) {
        s.loop.CommandCode = view;
        panels::OpenEntry(s, n, view, false);
        ui::StuffKeys(s, {'?'});
      }
      return;
    }
    if (c == k::Enter && p.Current >= 1 && p.Current <= p.Count) {
      const auto& e = p.Entries[static_cast<size_t>(p.Current - 1)];
      if (panels::IsDirectory(e) && !panels::IsPlaceholder(e)) {
        EnterDirectory(s, n);
        s.loop.CommandCode = 0;
      } else if (!panels::IsDirectory(e)) {
        panels::OpenEntry(s, n, k::Enter);
        if (!s.loop.CommandReady) s.loop.CommandCode = 0;
      }
    }
  }
}

}  // namespace pellmar::core
