// The function-key bar. One screen line: under the panels it lies on their bottom frame
// row, with the editor or viewer open it is the last screen row. Each drawing fills a
// table of ten labels for the state (the shift keys held, or the editor's layers), dims
// the keys that do nothing in the present situation, and writes the whole line as one
// marked text in the bar quartet: key names in slot 3, available labels in slot 1,
// dimmed ones in slot 0.
#include "ui/fkey_bar.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "config/color_sets.hpp"
#include "core/session.hpp"
#include "lists/history.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

struct Label {
  std::string Long, Short;
  bool Available = true;
};
using LabelTable = std::array<Label, 10>;

// The situation the labels depend on.
struct Conditions {
  bool D = false;   // the entry under the active cursor is a directory
  bool P = false;   // it is the empty-list placeholder (or there is no entry)
  bool N = false;   // it is ".."
  bool T = false;   // the active panel has tagged entries
  bool T2 = false;  // the other panel is shown and has tagged entries
  bool B = false;   // browse mode
  int A = 1;        // number of the active panel
};

bool HasTagged(const panels::PanelState& p) {
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  for (int i = 0; i < n; ++i) {
    if (p.Entries[static_cast<size_t>(i)].Tagged) return true;
  }
  return false;
}

Conditions ReadConditions(Session& s) {
  Conditions c;
  const auto& a = s.ActiveP();
  const auto& o = s.OtherP();
  int n = std::min<int>(a.Count, static_cast<int>(a.Entries.size()));
  if (a.Current >= 1 && a.Current <= n) {
    const auto& e = a.Entries[static_cast<size_t>(a.Current - 1)];
    c.P = panels::IsPlaceholder(e);
    c.D = !c.P && panels::IsDirectory(e);
    c.N = panels::IsParent(e);
  } else {
    c.P = true;
  }
  c.T = HasTagged(a);
  c.T2 = o.Visible && HasTagged(o);
  c.B = s.panels.BrowseMode;
  c.A = s.prog.ActivePanel;
  return c;
}

void Set(Label& l, const char* longLabel, const char* shortLabel, bool dim = false) {
  l.Long = longLabel;
  l.Short = shortLabel;
  l.Available = !dim;
}

void FillPanelLabels(Session& s, int state, LabelTable& t) {
  Conditions c = ReadConditions(s);
  const std::string left = "\x1B", right = "\x1A";
  switch (state) {
    case 1:
      Set(t[0], "Help", "Hlp");
      Set(t[1], "Panels", "Pns");
      // The placeholder of an empty list is no file: nothing to view, edit or copy.
      Set(t[2], "View", "Vue", c.D || c.P);
      Set(t[3], "Edit", "Edt", c.D || c.P);
      Set(t[4], "Copy", "Cpy", (c.D || c.P) && !c.T);
      if (c.T) {
        Set(t[5], "Move", "Mov");
      } else if (c.D) {
        Set(t[5], "Rename", "Ren");
      } else {
        Set(t[5], "RenMov", "RMv");
      }
      t[5].Available = !((c.N || c.P) && !c.T);
      if (c.D && !c.T) {
        Set(t[7], "RmDir", "RmD");
      } else {
        Set(t[7], "Delete", "Del");
      }
      t[7].Available = !((c.N || c.P) && !c.T);
      Set(t[6], "MkDir", "MkD");
      Set(t[8], "ChDir", "CD");
      Set(t[9], "Quit", "End");
      break;
    case 2: {
      bool structure = c.D && !c.N && !c.P && s.settings.ExpertMode && !c.B;
      t[0] = {"Drive" + left, "Dr" + left, !(c.B && c.A != 1)};
      t[1] = {"Drive" + right, "Dr" + right, !(c.B && c.A != 2)};
      Set(t[2], "View2", "Vu2", c.D || c.P);
      Set(t[3], "Edit", "Edt", c.D || c.P);
      Set(t[4], "Xcopy", "Xcp", !structure);
      Set(t[5], "Ymove", "Ymv", !structure);
      Set(t[6], "Find", "Fnd", c.P);
      Set(t[7], "Histry", "His", lists::HistoryCount(s) == 0);
      Set(t[8], "Lines", "Lns");
      Set(t[9], "Tree", "Tre");
      break;
    }
    case 3:
      t[0] = {"Sort" + left, "Sr" + left, !(c.B && c.A != 1)};
      t[1] = {"Sort" + right, "Sr" + right, !(c.B && c.A != 2)};
      Set(t[2], "View1", "Vu1", c.D || c.P);
      Set(t[3], "Edit?", "Ed?");
      Set(t[4], "Attrib", "Att", c.N || c.P);
      Set(t[5], "Touch", "Tch", (c.D || c.P) && !c.T);
      Set(t[6], "Print", "Prt", (c.D || c.P) && !c.T);
      Set(t[7], "Total", "Ttl", !c.D || c.N || c.P);
      Set(t[8], "Height", "Hgt");
      Set(t[9], "Setup", "Set");
      break;
    case 4:
      t[0] = {"Panel" + left, "Pn" + left, !(c.B && c.A != 1)};
      t[1] = {"Panel" + right, "Pn" + right, !(c.B && c.A != 2)};
      Set(t[2], "Viewer", "Vwr");
      Set(t[3], "M-Edit", "MEd", s.settings.MultiEditorCommand.empty() || !(c.T || c.T2));
      Set(t[4], "Batch", "Bat", !c.T);
      Set(t[5], "Browse", "Brw");
      Set(t[6], "Status", "Sta");
      Set(t[7], "Data", "Dat");
      Set(t[8], "Width", "Wth");
      Set(t[9], "User", "Usr");
      break;
    case 9:
      for (size_t k = 0; k < 10; ++k) {
        const std::string& text = s.settings.HotkeyCommands[k].Text;
        t[k].Long = k == 9 ? text.substr(0, 5) : text;
        t[k].Short = text.substr(0, 3);
      }
      break;
    default:
      break;
  }
}

void FillEditorLabels(Session& s, int state, LabelTable& t) {
  const auto& in = s.input;
  bool visibleBlock = in.EditorBlockMarked && !in.EditorBlockHidden;
  static constexpr const char* Layers[5][10] = {
      {"Help", "Save", "Next", "Find", "CopyB", "MoveB", "BeginB", "EndB", "HideB", "Quit"},
      {"Chart", "PrtBF", "", "Repl", "WriteB", "ReadB", "", "DelBL", "", "Disp"},
      {"SetMk1", "SetMk2", "SetMk3", "", "", "", "", "RgtMg", "TabTg", "IndTg"},
      {"GoMk1", "GoMk2", "GoMk3", "", "", "CseBL", "JstBL", "SftBL", "TabBL", "Date"},
      {"Help", "", "", "", "", "", "", "", "", "Quit"}};
  int layer = state == 5 ? 0 : state == 6 ? 1 : state == 7 ? 2 : state == 10 ? 3 : 4;
  for (size_t k = 0; k < 10; ++k) t[k].Long = Layers[layer][k];
  if (state == 5) {
    t[4].Available = t[5].Available = visibleBlock;
    t[8].Available = in.EditorBlockMarked || in.EditorBlockHidden;
  } else if (state == 6) {
    t[3].Available = in.EditorFindText;
    t[4].Available = t[7].Available = visibleBlock;
  }
}

// The editor and the viewer carry their own bar on the last screen row.
bool EditorBar(const Session& s) {
  return s.input.EditorWindow == EditorKind::FullEdit || s.input.EditorWindow == EditorKind::View;
}

int MapState(const Session& s, int state) {
  if (state < 1 || state > 4) return state;
  if (s.input.EditorWindow == EditorKind::FullEdit) {
    static constexpr int EditorStates[5] = {0, 5, 6, 10, 7};
    return EditorStates[state];
  }
  if (s.input.EditorWindow == EditorKind::View) return 8;
  return state;
}

void DrawKeys(Session& s, int state, bool longStyle, int row, int column) {
  LabelTable t;
  int mapped = MapState(s, state);
  if (mapped >= 5 && mapped != 9) {
    FillEditorLabels(s, mapped, t);
  } else {
    FillPanelLabels(s, mapped, t);
  }
  LoadBarQuartet(s);
  if (s.screen.Video.ColorMode == 0) s.screen.MarkAttrs[0] = 0x77;
  std::string text;
  for (int k = 1; k <= 10; ++k) {
    const Label& l = t[static_cast<size_t>(k - 1)];
    std::string name = longStyle ? "F" + std::to_string(k) : std::to_string(k % 10);
    text += "\x03" + name + "\x03";
    text += l.Available ? "\x01" : "\x02\x02";
    int width = longStyle ? (k == 10 ? 5 : 6) : 3;
    text += PadRight((longStyle ? l.Long : l.Short).substr(0, static_cast<size_t>(width)), width);
  }
  PutMarkedText(s, text, row, column, s.screen.MarkAttrs);
  LoadNormalQuartet(s);
}

void DrawBottomFrames(Session& s) {
  std::string frame = "\xC8" + RepeatChar('\xCD', 38) + "\xBC";
  for (int n = 1; n <= 2; ++n) {
    const auto& p = s.panel[static_cast<size_t>(n)];
    if (!p.Visible) continue;
    const ui::ColorSet& set = config::BuiltInColorSet(p.ColorSetIndex);
    uint8_t attr = set[n == s.prog.ActivePanel ? 4 : 1];
    PutText(s, frame, s.prog.PanelBottomRow, n == 1 ? 1 : 41, attr);
  }
}

}  // namespace

void FKeyBar(Session& s, int state, std::string_view message) {
  auto& in = s.input;
  if (in.BarSuppressed || in.FullDosScreen || in.NoKeyBar) return;
  bool editor = EditorBar(s);
  bool bothShown = s.panel[1].Visible && s.panel[2].Visible;
  bool longStyle = bothShown || editor;
  int column = 1;
  int width = 78;
  if (!bothShown && !editor) {
    width = 38;
    if (!s.panel[1].Visible) column = 41;
  }
  if (in.ScanInProgress) width -= 5;
  int row = editor ? s.screen.Video.ScreenRows : s.prog.PanelBottomRow;

  std::string line = " " + FitLeft(message, width) + " ";
  if (state == 0) {
    PutText(s, line, row, column, SlotColor(s.screen, Slot::MenuItem));
  } else if (state > 0 && (s.settings.ShowFunctionKeys || editor)) {
    DrawKeys(s, state, longStyle, row, column);
  } else if (editor) {
    PutText(s, line, row, column, SlotColor(s.screen, Slot::ActiveFrame));
  } else {
    DrawBottomFrames(s);
  }
}

void FollowShiftKeys(Session& s) {
  s.input.CtrlShiftBar = false;
  int state = 1;
  if (ShiftState(s, ShiftQuery::CtrlShift)) {
    state = 9;
    s.input.CtrlShiftBar = true;
  } else if (ShiftState(s, ShiftQuery::Ctrl)) {
    state = 4;
  } else if (ShiftState(s, ShiftQuery::Shift)) {
    state = 3;
  } else if (ShiftState(s, ShiftQuery::Alt)) {
    state = 2;
  }
  ShowBarState(s, state);
}

void ShowBarState(Session& s, int state) {
  if (state != s.input.BarStateShown || s.input.BarForceRedraw) FKeyBar(s, state);
  s.input.BarStateShown = state;
}

}  // namespace pellmar::ui
