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

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

// Long is drawn when the keys share the full 80-column line, Short when they have only 40 columns.
// DrawKeys cuts or pads either one to the key's width, so a text need not fit.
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

// Count is held to the size of Entries, so a count that runs ahead of the list cannot index past
// its end.
bool HasTagged(const panels::PanelState& p) {
  int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
  for (int i = 0; i < n; ++i) {
    if (p.Entries[static_cast<size_t>(i)].Tagged) return true;
  }
  return false;
}

// Current is 1-based. A cursor outside the list leaves D and N false and sets P, so an empty panel
// dims the same keys as the placeholder does.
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

// Overwrites Available as well, so a rule worked out separately, as for F6 and F8 in the plain
// state, must be applied after this call.
void Set(Label& l, const char* longLabel, const char* shortLabel, bool dim = false) {
  l.Long = longLabel;
  l.Short = shortLabel;
  l.Available = !dim;
}

void FillPanelLabels(Session& s, BarState state, LabelTable& t) {
  Conditions c = ReadConditions(s);
  const std::string left = "\x1B", right = "\x1A";
  switch (state) {
    case BarState::Plain:
      Set(t[0], "Help", "Hlp");
      Set(t[1], "Panels", "Pns");
      // The placeholder of an empty list is no file: nothing to view, edit or copy.
      Set(t[2], "View", "Vue", c.D || c.P);
      Set(t[3], "Edit", "Edt", c.D || c.P);
      // Tags outrank the cursor entry: with T set the key stays available even on a directory or
      // the placeholder.
      Set(t[4], "Copy", "Cpy", (c.D || c.P) && !c.T);
      if (c.T) {
        Set(t[5], "Move", "Mov");
      } else if (c.D) {
        Set(t[5], "Rename", "Ren");
      } else {
        Set(t[5], "RenMov", "RMv");
      }
      // Set has just made the key available; without tags it is dimmed again on ".." and on the
      // placeholder, while an ordinary directory keeps its Rename.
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
    case BarState::Alt: {
      // True needs an ordinary directory under the cursor, expert mode on and browse mode off. It
      // alone decides F5 and F6 in this state, so tagged entries do not make them available.
      bool structure = c.D && !c.N && !c.P && s.settings.ExpertMode && !c.B;
      // In browse mode only the active panel keeps its key: with panel 2 active F1 is dimmed and
      // F2 stays. The Sort and Panel pairs below follow the same rule.
      t[0] = {"Drive" + left, "Dr" + left, !(c.B && c.A != 1)};
      t[1] = {"Drive" + right, "Dr" + right, !(c.B && c.A != 2)};
      Set(t[2], "View2", "Vu2", c.D || c.P);
      Set(t[3], "Edit", "Edt", c.D || c.P);
      Set(t[4], "Xcopy", "Xcp", !structure);
      Set(t[5], "Ymove", "Ymv", !structure);
      Set(t[6], "Find", "Fnd", c.P);
      Set(t[7], "Histry", "His", s.lists.CommandHistory[0].empty());
      Set(t[8], "Lines", "Lns");
      Set(t[9], "Tree", "Tre");
      break;
    }
    case BarState::Shift:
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
    case BarState::Ctrl:
      t[0] = {"Panel" + left, "Pn" + left, !(c.B && c.A != 1)};
      t[1] = {"Panel" + right, "Pn" + right, !(c.B && c.A != 2)};
      Set(t[2], "Viewer", "Vwr");
      // Needs a command in the settings and tagged entries in at least one panel, the other panel
      // counting only while it is shown. Batch, next to it, looks at the active panel alone.
      Set(t[3], "M-Edit", "MEd", s.settings.MultiEditorCommand.empty() || !(c.T || c.T2));
      Set(t[4], "Batch", "Bat", !c.T);
      Set(t[5], "Browse", "Brw");
      Set(t[6], "Status", "Sta");
      Set(t[7], "Data", "Dat");
      Set(t[8], "Width", "Wth");
      Set(t[9], "User", "Usr");
      break;
    case BarState::Hotkeys:
      for (size_t k = 0; k < 10; ++k) {
        const std::string& text = s.settings.HotkeyCommands[k].Text;
        // The tenth label has one column less than the others in the long style. Available is left
        // alone, so a key without a command text shows as a blank and not as a dimmed label.
        t[k].Long = k == 9 ? text.substr(0, 5) : text;
        t[k].Short = text.substr(0, 3);
      }
      break;
    default:
      break;
  }
}

void FillEditorLabels(Session& s, BarState state, LabelTable& t) {
  const auto& in = s.input;
  bool visibleBlock = in.EditorBlockMarked && !in.EditorBlockHidden;
  // One row for each layer, one column for each key. The rows run plain, Alt, Ctrl, Shift, viewer,
  // and the choice of layer below must keep to that order; a state it does not name gets the last
  // row.
  static constexpr const char* Layers[5][10] = {
      {"Help", "Save", "Next", "Find", "CopyB", "MoveB", "BeginB", "EndB", "HideB", "Quit"},
      {"Chart", "PrtBF", "", "Repl", "WriteB", "ReadB", "", "DelBL", "", "Disp"},
      {"SetMk1", "SetMk2", "SetMk3", "", "", "", "", "RgtMg", "TabTg", "IndTg"},
      {"GoMk1", "GoMk2", "GoMk3", "", "", "CseBL", "JstBL", "SftBL", "TabBL", "Date"},
      {"Help", "", "", "", "", "", "", "", "", "Quit"}};
  int layer = state == BarState::EditorPlain   ? 0
              : state == BarState::EditorAlt   ? 1
              : state == BarState::EditorCtrl  ? 2
              : state == BarState::EditorShift ? 3
                                               : 4;
  for (size_t k = 0; k < 10; ++k) t[k].Long = Layers[layer][k];
  if (state == BarState::EditorPlain) {
    // CopyB and MoveB need a block that is marked and not hidden, while HideB stays available for
    // a hidden one too. The Ctrl, Shift and viewer layers dim nothing.
    t[4].Available = t[5].Available = visibleBlock;
    t[8].Available = in.EditorBlockMarked || in.EditorBlockHidden;
  } else if (state == BarState::EditorAlt) {
    t[3].Available = in.EditorFindText;
    t[4].Available = t[7].Available = visibleBlock;
  }
}

// The editor and the viewer carry their own bar on the last screen row; so does the
// description window, whose bottom border lies on the panels' bar row.
bool EditorBar(const Session& s) {
  // The tree list and the menu windows are left out, so with them open the bar keeps the row and
  // width it has under the panels.
  return s.input.EditorWindow == EditorKind::FullEdit || s.input.EditorWindow == EditorKind::View ||
         s.input.EditorWindow == EditorKind::WindowEdit;
}

// Only the shift states Plain to Ctrl (1 to 4) are translated. Hotkeys and states that already
// name an editor layer pass through, so callers can ask for either sort.
BarState MapState(const Session& s, BarState state) {
  if (state < BarState::Plain || state > BarState::Ctrl) return state;
  if (s.input.EditorWindow == EditorKind::FullEdit ||
      s.input.EditorWindow == EditorKind::WindowEdit) {
    // The state's number is the index, so entry 0 only fills its place. Adding a fixed offset
    // would not do: Shift is 3, and 3 + 4 is 7, EditorCtrl, where EditorShift is 10.
    static constexpr BarState EditorStates[5] = {BarState::Message, BarState::EditorPlain,
                                                 BarState::EditorAlt, BarState::EditorShift,
                                                 BarState::EditorCtrl};
    return EditorStates[static_cast<int>(state)];
  }
  if (s.input.EditorWindow == EditorKind::View) return BarState::Viewer;
  return state;
}

void DrawKeys(Session& s, BarState state, bool longStyle, int row, int column) {
  LabelTable t;
  BarState mapped = MapState(s, state);
  // Hotkeys (9) lies between Viewer (8) and EditorShift (10), so the range test has to leave it
  // out by name.
  if (mapped >= BarState::EditorPlain && mapped != BarState::Hotkeys) {
    FillEditorLabels(s, mapped, t);
  } else {
    FillPanelLabels(s, mapped, t);
  }
  LoadBarQuartet(s);
  // 0x77 has the same foreground and background, so in this mode the dimmed labels, drawn in slot
  // 0, cannot be seen.
  if (s.screen.Video.ColorMode == 0) s.screen.MarkAttrs[0] = 0x77;
  std::string text;
  for (int k = 1; k <= 10; ++k) {
    const Label& l = t[static_cast<size_t>(k - 1)];
    // The short style has one column for the key, so key 10 is shown as 0.
    std::string name = longStyle ? "F" + std::to_string(k) : std::to_string(k % 10);
    text += "\x03" + name + "\x03";
    text += l.Available ? "\x01" : "\x02\x02";
    // The widths make the line come out even: nine keys of 2 + 6 and "F10" with 5 give 80 columns,
    // ten short keys of 1 + 3 give 40. A change to one width shifts every key after it.
    int width = longStyle ? (k == 10 ? 5 : 6) : 3;
    text += PadRight((longStyle ? l.Long : l.Short).substr(0, static_cast<size_t>(width)), width);
  }
  PutMarkedText(s, text, row, column, s.screen.MarkAttrs);
  LoadNormalQuartet(s);
}

void DrawBottomFrames(Session& s) {
  // 40 columns, a panel's full width, which is why panel 2 starts at column 41.
  std::string frame = "\xC8" + RepeatChar('\xCD', 38) + "\xBC";
  for (int n = 1; n <= 2; ++n) {
    const auto& p = s.panel[static_cast<size_t>(n)];
    if (!p.Visible) continue;
    const ui::ColorSet& set = s.hooks.BuiltInColorSet(p.ColorSetIndex);
    uint8_t attr = SlotColor(set, n == s.prog.ActivePanel ? Slot::ActiveFrame : Slot::PanelText);
    PutText(s, frame, s.prog.PanelBottomRow, n == 1 ? 1 : 41, attr);
  }
}

}  // namespace

void FKeyBar(Session& s, BarState state, std::string_view message) {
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
  // Shortens the message or blank line by five columns, from 80 to 75 with both panels shown. The
  // key labels and the frames do not use this width.
  if (in.ScanInProgress) width -= 5;
  int row = editor ? s.screen.Video.ScreenRows : s.prog.PanelBottomRow;

  // FitLeft keeps the end of a message that is too long. Without a message the line is all blanks,
  // which clears the row.
  std::string line = " " + FitLeft(message, width) + " ";
  if (state == BarState::Message) {
    PutText(s, line, row, column, SlotColor(s.screen, Slot::MenuItem));
  } else if (state > BarState::Message && (s.settings.ShowFunctionKeys || editor)) {
    // The setting that hides the key labels counts only for the panels; an open editor or viewer
    // shows its labels regardless.
    DrawKeys(s, state, longStyle, row, column);
  } else if (editor) {
    PutText(s, line, row, column, SlotColor(s.screen, Slot::ActiveFrame));
  } else {
    // Reached for Off, and for a label state when the labels are switched off: the panels get back
    // the frame row that the bar covers.
    DrawBottomFrames(s);
  }
}

void FollowShiftKeys(Session& s) {
  s.input.CtrlShiftBar = false;
  BarState state = BarState::Plain;
  // The first match wins, so Ctrl+Shift has to be asked before Ctrl and Shift alone, or the hotkey
  // labels would give way to one of theirs.
  if (ShiftState(s, ShiftQuery::CtrlShift)) {
    state = BarState::Hotkeys;
    s.input.CtrlShiftBar = true;
  } else if (ShiftState(s, ShiftQuery::Ctrl)) {
    state = BarState::Ctrl;
  } else if (ShiftState(s, ShiftQuery::Shift)) {
    state = BarState::Shift;
  } else if (ShiftState(s, ShiftQuery::Alt)) {
    state = BarState::Alt;
  }
  ShowBarState(s, state);
}

void ShowBarState(Session& s, BarState state) {
  // An unchanged state is not drawn again unless a redraw is forced. The state is recorded even
  // when FKeyBar returned early without drawing, and a direct call of FKeyBar does not record it.
  if (state != s.input.BarStateShown || s.input.BarForceRedraw) FKeyBar(s, state);
  s.input.BarStateShown = state;
}

}  // namespace pellmar::ui
