// The setup menu, the form loop every page runs, and the field inputs the pages share.
//
// A page edits the live settings. Every field edits a copy of its value, so Esc or F10 in
// a field leaves the value as it was; an answer a field refuses beeps (or shows its
// message) and the same field is asked again. F2 ends the page and writes the file
// without the panel states; Esc or F10 ends it and reads the file again.
#include "config/setup_dialog.hpp"

#include <algorithm>
#include <array>

#include "config/config_file.hpp"
#include "config/setup_form.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/line_input.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::config {

namespace {

namespace k = ui::key;

// The columns are entry, left, top, width, height, fields, tab and help. The rows must stay in the
// order of SetupPageId. Tab is the number of fields the Tab key skips: 12 on the colour page,
// where it moves one block of twelve sideways and lands on the same row.
constexpr std::array<PageLayout, 10> Layouts = {{
    {"Overall settings..", 15, 4, 51, 17, 16, 1, ui::Help::SetupOverall},
    {"Viewers and editors..", 19, 7, 42, 12, 4, 1, ui::Help::SetupViewers},
    {"Program associations..", 2, 3, 76, 19, 32, 8, ui::Help::SetupProgramAssociations},
    {"Color associations..", 9, 5, 63, 16, 48, 12, ui::Help::SetupColorAssociations},
    {"Drive colors..", 19, 5, 43, 17, 26, 13, ui::Help::SetupDriveColors},
    {"Hotkey commands..", 18, 6, 45, 12, 10, 1, ui::Help::SetupHotkeys},
    {"Quick directories..", 2, 8, 77, 15, 26, 13, ui::Help::SetupQuickDirectories},
    {"Filter sets..", 18, 4, 45, 18, 112, 16, ui::Help::SetupFilterSets},
    {"Ignored directories..", 25, 7, 31, 11, 10, 1, ui::Help::SetupIgnored},
    {"Network operations..", 15, 8, 51, 4, 3, 1, ui::Help::SetupNetwork},
}};

// A letter's place in this string plus one is its SetupPageId: 'D' stands at 4 and opens page 5,
// the drive colors. A change of order in Layouts needs the same change here.
constexpr std::string_view PageLetters = "OVPCDHQFIN";

// A key label on the page's bottom edge: the key in the bar's key colour, the word after.
// Returns the column just past it.
int Hint(Session& s, std::string_view keyText, std::string_view word, int row, int column) {
  // The mark bytes around the two words select the colours; the returned column leaves them out.
  std::string text = "\x03" + std::string(keyText) + "\x03\x01" + std::string(word) + "\x01";
  ui::PutMarkedText(s, text, row, column, ui::BarQuartet(s.screen));
  return column + static_cast<int>(keyText.size() + word.size());
}

// Brings a field number back into 1..count. Up from field 1 of 16 gives Wrap(0, 16): -1 % 16 is -1
// in C++, adding 16 makes it 15, and the result is 16. Tab by 8 from field 30 of 32 gives 38,
// which wraps to 6.
int Wrap(int field, int count) { return ((field - 1) % count + count) % count + 1; }

}  // namespace

const PageLayout& LayoutOf(SetupPageId page) {
  return Layouts[static_cast<size_t>(static_cast<int>(page) - 1)];
}

void Page::Label(int r, int c, std::string_view text) const {
  ui::PutText(s, text, Row(r), Col(c), labelAttr);
}
void Page::Value(int r, int c, std::string_view text) const {
  ui::PutText(s, text, Row(r), Col(c), valueAttr);
}
void Page::Text(int r, int c, std::string_view text, uint8_t attr) const {
  ui::PutText(s, text, Row(r), Col(c), attr);
}

bool IsCancelKey(uint8_t key) { return key == k::Esc || key == k::F10; }

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

uint8_t EditText(Page& pg, int r, int c, std::string& text, const FieldInput& in) {
  Session& s = pg.s;
  std::string edit = text;
  // The flag belongs to the session, not to this field, so its earlier state is put back after the
  // input; left on, it would carry over to later inputs.
  bool maskedBefore = s.input.PasswordPromptActive;
  if (in.masked) s.input.PasswordPromptActive = true;
  ui::LineInputResult res = ui::LineInput(s, pg.Row(r), pg.Col(c), edit,
                                          {.mode = ui::FieldMode::Form,
                                           .width = in.width,
                                           .maxLength = in.maxLength,
                                           .attr = pg.valueAttr,
                                           .upperCase = in.upperCase,
                                           .viewEditKeysEnd = in.viewEditKeysEnd,
                                           .help = in.help});
  s.input.PasswordPromptActive = maskedBefore;
  uint8_t key = res.endKey;
  // A cancelled input and a program that is ending both come back as Esc, so IsCancelKey alone
  // tells the caller that nothing was taken.
  if (res.cancelled || s.prog.Ending) key = k::Esc;
  // Any other end key takes the edit: F2, Tab and the arrows as well as Enter.
  if (!IsCancelKey(key)) text = edit;
  return key;
}

// The value is drawn as one character counted from '0', so it must lie in 0..9. After a refusal
// the field starts again from the stored value: with 0..2 allowed, typing 7 over 1 beeps and
// offers 1 again.
uint8_t EditDigit(Page& pg, int r, int c, int& value, int lo, int hi, ui::Help help) {
  for (;;) {
    std::string t(1, static_cast<char>('0' + value));
    uint8_t key = EditText(pg, r, c, t, {.width = 1, .help = help});
    if (!IsCancelKey(key) && !t.empty()) {
      int d = t[0] - '0';
      if (t.size() != 1 || d < lo || d > hi) {
        ui::ErrorBuzz(pg.s);
        continue;
      }
      value = d;
    }
    // An emptied or cancelled field must show the value that still holds, so it is drawn again in
    // each case.
    pg.Value(r, c, std::string(1, static_cast<char>('0' + value)));
    return key;
  }
}

// YesNoField works in screen positions, so the page's are converted here. Its valid member is not
// needed: a cancelled input leaves the flag alone.
uint8_t EditFlag(Page& pg, int r, int c, bool& flag, ui::Help help) {
  YesNoResult res = YesNoField(pg.s, flag, pg.Row(r), pg.Col(c), help);
  pg.Value(r, c, YesNo(flag));
  return res.endKey;
}

YesNoResult YesNoField(Session& s, bool& flag, int row, int column, ui::Help help) {
  const uint8_t attr = ui::SlotColor(s.screen, ui::Slot::InputText);
  for (;;) {
    std::string t = YesNo(flag);
    ui::LineInputResult res = ui::LineInput(
        s, row, column, t,
        {.mode = ui::FieldMode::Form, .width = 1, .attr = attr, .upperCase = true, .help = help});
    uint8_t key = res.cancelled || s.prog.Ending ? k::Esc : res.endKey;
    if (IsCancelKey(key)) {
      ui::PutText(s, YesNo(flag), row, column, attr);
      return {.valid = false, .endKey = key};
    }
    // An empty answer is refused too, unlike in EditDigit, and the next turn starts from the
    // stored flag.
    if (t == "Y" || t == "N") {
      flag = t == "Y";
      ui::PutText(s, t, row, column, attr);
      return {.valid = true, .endKey = key};
    }
    ui::ErrorBuzz(s);
  }
}

bool SetupPage(Session& s, SetupPageId id) {
  const PageLayout& layout = LayoutOf(id);
  Page pg{s, id, layout};
  // On a screen of 43 or 50 lines every page stands ten rows lower.
  pg.top = layout.top + (s.screen.Video.ScreenRows >= 43 ? 10 : 0);
  pg.labelAttr = ui::SlotColor(s.screen, ui::Slot::SetupLabel);
  pg.valueAttr = ui::SlotColor(s.screen, ui::Slot::InputText);
  const int x1 = layout.left, x2 = layout.left + layout.width, y2 = pg.top + layout.height;

  ui::SavedCursor cursor = ui::SaveCursor(s);
  ui::Box box(s, {x1, pg.top, x2, y2},
              {.title = " Setup ",
               .fill = ui::SlotColor(s.screen, ui::Slot::DialogFill),
               .frame = ui::SlotColor(s.screen, ui::Slot::DialogFrame)});
  Hint(s, "F1", "Help", y2, x1 + 2);
  // Holds the column just past the last hint. On the ignored directories page that is 39 while x2
  // - 18 is 38, so F10 moves to column 40 there.
  int used = Hint(s, "F2", "Save", y2, x1 + 8);
  // The key loop below makes the same test before it calls PreviewColors, so the hints appear just
  // when the keys work.
  if (id == SetupPageId::ColorAssociations && s.settings.ColorMode != 0) {
    Hint(s,
         "\x92"
         "0",
         "Default color", y2, x1 + 17);
    used = Hint(s,
                "\x92"
                "1..\x92"
                "7",
                "Test color", y2, x1 + 34);
  }
  if (id == SetupPageId::QuickDirectories) {
    Hint(s, "F3", "LeftPanel", y2, x1 + 17);
    used = Hint(s, "F4", "RightPanel", y2, x1 + 30);
  }
  // Ten columns before the right edge, unless that would cover the hints before it (the
  // narrow page, and the colour page's test keys).
  Hint(s, "F10", "Cancel", y2, std::max(x2 - 18, used + 1));
  DrawPage(pg);

  bool saved = false;
  int field = 1;
  for (;;) {
    // The field's editor has already stored what it accepted; the key returned only decides where
    // to go next. After help, a preview or a key that has no branch here, the same field is edited
    // again.
    uint8_t key = EditField(pg, field);
    if (s.prog.Ending) key = k::Esc;
    if (key == k::Enter || key == k::Down) {
      field = Wrap(field + 1, layout.fields);
    } else if (key == k::Up) {
      field = Wrap(field - 1, layout.fields);
    } else if (key == k::Tab) {
      field = Wrap(field + layout.tab, layout.fields);
    } else if (key == k::ShiftTab) {
      field = Wrap(field - layout.tab, layout.fields);
    } else if (key == k::F1) {
      s.hooks.ShowHelp(s, ui::Help::Setup);
    } else if (key == k::F2) {
      saved = true;
      break;
    } else if (IsCancelKey(key)) {
      break;
    } else if (id == SetupPageId::ColorAssociations && s.settings.ColorMode != 0 &&
               ((key >= k::Alt1 && key <= k::Alt7) || key == k::Alt0)) {
      PreviewColors(pg, key);
    }
  }
  box.Close();
  ui::RestoreCursor(s, cursor);

  if (saved) {
    (void)SaveSettings(s, false);  // a failed write is not reported; memory keeps the values
    // The screen keeps its own copies of these two settings, so the saved values are handed over
    // here.
    s.screen.Video.ColorMode = s.settings.ColorMode;
    s.screen.Video.LineCursor = s.settings.LineCursor;
  } else {
    (void)LoadSettings(s, LoadAfterSetup);  // no file: the defaults
  }
  return saved;
}

SetupResult SetupMenu(Session& s) {
  SetupResult result;
  // Refers to the session's memory, so the last choice outlives this call and is the start key
  // next time.
  char& choice = s.setup.SetupChoice;
  for (;;) {
    // Ten page entries and, at index 10, the panel-state command. The lines are freed before a
    // page opens and built afresh on the next turn.
    ui::AllocMenuLines(s, 11);
    for (size_t i = 0; i < Layouts.size(); ++i) s.screen.MenuLines[i] = Layouts[i].entry;
    s.screen.MenuLines[10] = "Save panel states";
    std::string title = std::string(s.network.NetworkMode ? "Network" : "Single") + "-User Setup";
    ui::MenuResult r =
        ui::ChoiceMenu(s, title,
                       {.startKey = static_cast<uint8_t>(choice),
                        .help = ui::Help::SetupMenu,
                        .labels = {{"F1", "Help", 2}, {"F10", "Done", -8}},
                        .onKey = [](uint8_t key, int) {
                          return key == k::F2 ? ui::MenuAction::Cancel : ui::MenuAction::Click;
                        }});
    ui::FreeMenuLines(s);
    // The result may already carry colorsChanged from a page saved on an earlier turn, so it is
    // returned even when the menu is cancelled.
    if (r.cancelled || r.item == 0 || s.prog.Ending) return result;
    choice = static_cast<char>(r.key);
    if (r.key == 'S') {
      if (SaveSettings(s, true)) {
        ui::ShowMessage(s, ui::Msg::PanelStatesSaved);
        return result;
      }
      ui::ShowMessage(s, ui::Msg::SavePanels);
      continue;
    }
    size_t at = PageLetters.find(static_cast<char>(r.key));
    if (at == std::string_view::npos) continue;
    auto id = static_cast<SetupPageId>(static_cast<int>(at) + 1);
    // SetupPage comes first in the condition, so the page runs whatever its id. The flag is raised
    // but not cleared here: cancelling a later page does not lose the redraw owed to an earlier
    // one.
    if (SetupPage(s, id) && (id == SetupPageId::Overall || id == SetupPageId::ColorAssociations ||
                             id == SetupPageId::DriveColors))
      result.colorsChanged = true;
  }
}

}  // namespace pellmar::config
