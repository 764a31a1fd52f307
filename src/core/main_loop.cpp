// The main loop. The panels are boxes over the DOS screen: opening one saves the cells
// beneath it, taking the panels down puts them back, so that DOS output stays visible.
// Every pass that takes the panels down ends by showing them again, which rescans both
// directories.
#include "core/main_loop.hpp"

#include <algorithm>

#include "config/color_sets.hpp"
#include "core/command_line.hpp"
#include "core/panel_routine.hpp"
#include "core/startup.hpp"
#include "exec/run_command.hpp"
#include "lists/history.hpp"
#include "panels/display.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::core {

int ComputePanelBottomRow(bool fullHeight, bool manyLines, int screenRows) {
  // Full-height panels on a tall screen end two rows above its bottom (the command line
  // and one spare row below them), so 43 to 49 rows hold them as 50 rows do.
  if (fullHeight) return manyLines ? std::min(48, screenRows - 2) : 23;
  return manyLines ? 30 : 15;
}

void OpenPanel(Session& s, int n) {
  auto& p = s.panel[static_cast<size_t>(n)];
  int& request = s.loop.PanelToggleRequest;
  if (p.Visible && request == n) {
    p.Visible = false;
  } else if (p.Visible || request == n) {
    p.Visible = true;
    uint8_t attr = ui::SlotColor(config::BuiltInColorSet(p.ColorSetIndex), ui::Slot::ActiveFrame);
    ui::OpenBox(s, p.SavedScreen, {p.LeftColumn, 1, p.RightColumn, s.prog.PanelBottomRow},
                {.fill = attr, .frame = attr, .shadow = false});
    p.Entries.clear();
    p.Entries.reserve(panels::MaxEntries);
    p.EntriesAllocated = true;
  }
  if (request == n) request = 0;
}

void ShowPanels(Session& s) {
  for (int n = 1; n <= 2; ++n)
    s.panel[static_cast<size_t>(n)].RowsPerColumn = s.prog.PanelBottomRow - 4;
  bool otherPending = s.loop.CommandCode == key::ShowOtherPanel;
  OpenPanel(s, s.prog.ActivePanel);
  if (!otherPending) OpenPanel(s, s.prog.OtherPanel);
  s.loop.PanelsUp = true;
  s.loop.Redraw = true;
  PanelRoutine(s, s.prog.ActivePanel);
  s.loop.FirstLoad = s.loop.StartFirstLoad;
  if (!otherPending) {
    s.loop.Redraw = true;
    PanelRoutine(s, s.prog.OtherPanel);
  }
}

void ReshowPanels(Session& s) {
  s.loop.FirstLoad = true;
  s.loop.Interactive = false;
  ShowPanels(s);
}

void TakeDownPanels(Session& s) {
  s.panels.StatusRefresh = true;
  // The boxes were opened active panel first, so they close in the reverse order.
  for (int n : {s.prog.OtherPanel, s.prog.ActivePanel}) {
    auto& p = s.panel[static_cast<size_t>(n)];
    ui::CloseBox(s, p.SavedScreen);
    p.Entries.clear();
    p.Entries.shrink_to_fit();
    p.EntriesAllocated = false;
    p.Count = 0;
  }
  s.panels.OtherPanelPath = s.OtherP().Path;
  s.loop.PanelsUp = false;
}

void SwapPanels(Session& s) {
  auto& a = s.ActiveP();
  auto& o = s.OtherP();
  std::swap(a.SortKey, o.SortKey);
  std::swap(a.FilterKind, o.FilterKind);
  std::swap(a.FilterExt, o.FilterExt);
  std::swap(a.AttrMode, o.AttrMode);
  std::swap(a.Path, o.Path);
  std::swap(a.Count, o.Count);
  std::swap(a.Current, o.Current);
  a.SavedCurrent = a.Current;
  o.SavedCurrent = o.Current;
}

namespace {
void ApplyResize(Session& s);
}  // namespace

void DosScreen(Session& s) {
  s.input.FullDosScreen = true;
  s.ActiveP().SavedCurrent = s.ActiveP().Current;
  while (!s.prog.Ending) {
    exec::BuildPrompt(s);
    if (s.console.Closed() && s.input.Stuffed.empty()) {
      s.prog.Ending = true;
      break;
    }
    uint8_t k = ReadCommandLine(s, false).key;
    if (k == ui::key::Enter) {
      std::string line = std::move(s.loop.CommandLine);
      s.loop.CommandLine.clear();
      if (!line.empty()) {
        lists::AddToHistory(s, line);
        s.exec.BlankLinePending = true;
        exec::RunCommand(s, line, true, false);
        if (s.input.ResizePending) ApplyResize(s);
      }
    }
    if (k == ui::key::F2 || k == ui::key::CtrlF1 || k == ui::key::CtrlF2) break;
  }
  std::string dir;
  (void)s.dos.GetCurDir(0, dir);  // the current drive always has one
  if (ui::AddBackslash(dir) != ui::AddBackslash(s.ActiveP().Path)) s.ActiveP().SavedCurrent = 0;
  s.input.FullDosScreen = false;
  if (s.video.CursorRow <= s.prog.PanelBottomRow)
    ui::FillBox(s, 1, s.video.CursorRow, 80, s.video.CursorRow, 7);
}

namespace {

// A change of the screen's height while the panels are down, so that the screen is the
// DOS screen: a screen that loses rows below the cursor scrolls up first, as a terminal
// does, so that the prompt and the output above it stay.
void TakeScreenHeight(Session& s) {
  const int rows = ui::DetectedRows(s);
  if (s.video.CursorRow > rows) {
    const int lines = s.video.CursorRow - rows;
    ui::ScrollUp(s, 1, 1, 80, s.video.Rows, lines);
    s.video.CursorRow -= lines;
  }
  ui::DetectVideo(s);
  s.prog.ManyLines = s.screen.Video.Font8x8;
}

// A screen that grew keeps the DOS output where it stood, and the panels of the new
// layout may now cover it and the command line: the screen then moves down over the blank
// rows below the cursor, as a terminal that grows shows more of what lies above, so that
// the last output stays in sight above the command line.
void KeepOutputInSight(Session& s) {
  auto& v = s.video;
  if (v.CursorRow > s.prog.PanelBottomRow) return;
  int lines = 0;
  while (v.Rows - lines > v.CursorRow) {
    bool blank = true;
    for (int x = 1; x <= 80 && blank; ++x) {
      uint8_t ch = v.At(v.Rows - lines, x).Ch;
      blank = ch == ' ' || ch == 0;
    }
    if (!blank) break;
    ++lines;
  }
  if (lines == 0) return;
  ui::ScrollDown(s, 1, 1, 80, v.Rows, lines);
  v.CursorRow += lines;
}

// The command line is written anew below the panels: a prompt they would now cover is
// blanked, so that it does not show up again as a second one.
void BlankCoveredPrompt(Session& s) {
  if (s.video.CursorRow <= s.prog.PanelBottomRow)
    ui::FillBox(s, 1, s.video.CursorRow, 80, s.video.CursorRow, 7);
}

// The Lines command: between the 25-row layout and the terminal's full height (43 to 50
// rows); the dispatcher has checked that the terminal offers 43 rows.
void SwitchLines(Session& s) {
  s.screen.Video.RowLimit = s.prog.ManyLines ? 25 : 0;
  TakeScreenHeight(s);
  ui::SelectAttributeMap(s);
  ui::FieldCursor(s);
  if ((s.prog.ManyLines && s.prog.PanelBottomRow < 25) ||
      (!s.prog.ManyLines && s.prog.PanelBottomRow >= 26))
    s.prog.PanelBottomRow =
        ComputePanelBottomRow(s.settings.FullHeightPanels, s.prog.ManyLines, s.video.Rows);
  KeepOutputInSight(s);
  BlankCoveredPrompt(s);
}

// A terminal resize is a change of text mode: the screen takes the new height (within the
// row limit of the Lines command) and the panels are laid out again.
void ApplyResize(Session& s) {
  s.input.ResizePending = false;
  s.input.ResizeUnanswered = false;
  TakeScreenHeight(s);
  s.prog.PanelBottomRow =
      ComputePanelBottomRow(s.settings.FullHeightPanels, s.prog.ManyLines, s.video.Rows);
  KeepOutputInSight(s);
  BlankCoveredPrompt(s);
}

void RunPendingCommand(Session& s) {
  s.loop.CommandReady = false;
  std::string command = s.loop.CommandLine;
  s.loop.CommandLine.clear();
  const bool generated = s.loop.GeneratedCommand;
  // A generated command for one of the program's own tools may run over the panels.
  if (generated && s.loop.TakeDownForCommand) {
    exec::CheckCompanion(s, exec::SplitCommand(s, command).Program);
    s.loop.TakeDownForCommand = s.exec.ClearScreen;
  }
  if (s.loop.TakeDownForCommand)
    TakeDownPanels(s);
  else
    ui::FKeyBar(s, ui::BarState::Off);
  s.exec.BlankLinePending = !generated;
  exec::RunCommand(s, command, true, generated);
  s.exec.ClearScreen = true;
  s.exec.StuffRefresh = false;
  s.loop.GeneratedCommand = false;
  if (s.input.ResizePending) ApplyResize(s);
  if (s.loop.DeleteBatchAfterRun) {
    s.loop.DeleteBatchAfterRun = false;
    (void)s.dos.Delete(s.prog.CommandBatchPath);  // the command may have removed it
  }
  if (s.loop.TakeDownForCommand) ReshowPanels(s);
  s.loop.TakeDownForCommand = true;
}

void ChangeDrive(Session& s) {
  s.loop.DriveChangeRequest = false;
  int target = s.loop.CommandCode == ui::key::F9      ? s.prog.ActivePanel
               : s.loop.CommandCode == ui::key::AltF1 ? 1
                                                      : 2;
  auto& p = s.panel[static_cast<size_t>(target)];
  std::string dir;
  (void)s.dos.GetCurDir(s.loop.RequestedDrive, dir);  // the drive was checked when requested
  p.Path = ui::AddBackslash(dir);
  p.Current = 0;
  p.SavedCurrent = 0;
  if (!p.Visible) {
    s.loop.CommandCode = key::ShowOtherPanel;
    return;
  }
  s.loop.FirstLoad = false;
  s.loop.Interactive = false;
  s.loop.Redraw = true;
  s.panels.DriveChange = true;
  p.ScanMask = p.Path + "*.*";
  PanelRoutine(s, target);
  s.panels.DriveChange = false;
}

void ReloadPanels(Session& s) {
  s.loop.FirstLoad = true;
  s.loop.Interactive = false;
  if (s.loop.ReloadActive) {
    s.loop.Redraw = true;
    PanelRoutine(s, s.prog.ActivePanel);
    s.loop.ReloadActive = false;
  }
  s.loop.FirstLoad = false;
  if (s.loop.ReloadOther) {
    s.loop.Redraw = true;
    PanelRoutine(s, s.prog.OtherPanel);
    s.loop.ReloadOther = false;
  }
}

void AfterDosScreen(Session& s) {
  uint8_t k = s.input.LastKey;
  if (k != ui::key::CtrlF1 && k != ui::key::CtrlF2) return;
  int shown = k == ui::key::CtrlF1 ? 1 : 2;
  int hidden = 3 - shown;
  s.panel[static_cast<size_t>(shown)].Visible = true;
  s.panel[static_cast<size_t>(hidden)].Visible = false;
  if (s.prog.ActivePanel == hidden) {
    s.prog.ActivePanel = shown;
    s.prog.OtherPanel = hidden;
    panels::EnterPanelDirectory(s, s.prog.OtherPanel, false);
    SwapPanels(s);
  }
}

}  // namespace

void MainLoop(Session& s) {
  std::string startDir;
  (void)s.dos.GetCurDir(0, startDir);  // the current drive always has one
  s.loop.LastDirectory = startDir;
  ShowPanels(s);
  if (s.network.NetworkMode &&
      (s.settings.NetworkUserName.empty() || s.settings.NetworkUserName == "???"))
    AskNetworkUserName(s);
  s.loop.StartFirstLoad = false;

  while (!s.prog.Ending) {
    s.loop.FirstLoad = false;
    panels::EnterPanelDirectory(s, s.prog.ActivePanel, true);
    if (s.loop.CommandCode == key::ShowOtherPanel) {
      s.loop.CommandCode = key::OtherPanelToggle;
      s.loop.PanelToggleRequest = s.prog.OtherPanel;
    } else {
      s.loop.Interactive = true;
      s.loop.Redraw = false;
      PanelRoutine(s, s.prog.ActivePanel);
    }
    if (s.prog.Ending) break;

    switch (s.loop.CommandCode) {
      case key::OtherPanelToggle:
        for (int n = 1; n <= 2; ++n)
          s.panel[static_cast<size_t>(n)].SavedCurrent = s.panel[static_cast<size_t>(n)].Current;
        TakeDownPanels(s);
        ReshowPanels(s);
        break;
      case key::SwapPanels:
        TakeDownPanels(s);
        SwapPanels(s);
        s.loop.FirstLoad = false;
        s.loop.Interactive = false;
        ShowPanels(s);
        break;
      case ui::key::ShiftF9:  // Height
        TakeDownPanels(s);
        s.settings.FullHeightPanels = !s.settings.FullHeightPanels;
        if (s.settings.FullHeightPanels)
          ui::PutText(s, std::string(80, ' '), s.video.CursorRow, 1, 7);
        s.prog.PanelBottomRow =
            ComputePanelBottomRow(s.settings.FullHeightPanels, s.prog.ManyLines, s.video.Rows);
        ReshowPanels(s);
        break;
      case ui::key::AltF9:  // Lines
        TakeDownPanels(s);
        SwitchLines(s);
        ReshowPanels(s);
        break;
      case key::PanelsCommand:
        TakeDownPanels(s);
        DosScreen(s);
        if (s.prog.Ending) break;
        AfterDosScreen(s);
        ReshowPanels(s);
        break;
      case key::ColorsChanged:
        TakeDownPanels(s);
        if (s.input.ResizePending) ApplyResize(s);
        ui::SelectAttributeMap(s);
        ReshowPanels(s);
        break;
      default:
        if (s.loop.CommandReady || s.loop.GeneratedCommand) {
          RunPendingCommand(s);
        } else if (s.loop.DriveChangeRequest) {
          ChangeDrive(s);
        } else if (s.loop.ReloadActive || s.loop.ReloadOther) {
          ReloadPanels(s);
        }
        break;
    }
  }
}

}  // namespace pellmar::core
