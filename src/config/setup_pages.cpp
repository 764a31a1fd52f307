// The ten setup pages: what each draws and how each of its fields is edited. Rows and
// columns count from the page window's top row and left column.
#include <algorithm>
#include <array>
#include <string>

#include "config/color_sets.hpp"
#include "config/settings.hpp"
#include "config/setup_form.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::config {

namespace {

namespace k = ui::key;
using Id = SetupPageId;

// A field of several parts goes on to its next part after Enter; any other key ends the
// whole entry (and moves the form, or leaves the page).
bool NextPart(uint8_t key) { return key == k::Enter; }

// Cuts or pads to exactly width columns, so that a shorter new value wipes out the rest of a
// longer old one: with width 3, "ABCDE" gives "ABC" and "C" gives "C" and two spaces.
std::string Shown(std::string_view text, size_t width) {
  return ui::PadRight(std::string(text.substr(0, std::min(width, text.size()))),
                      static_cast<int>(width));
}

// Removes one leading ampersand at most: "&&X" becomes "&X", and an ampersand further on stays.
std::string WithoutAmpersand(std::string text) {
  if (!text.empty() && text[0] == '&') text.erase(0, 1);
  return text;
}

// ---------------------------------------------------------------- 1: overall settings

struct OverallFlag {
  const char* label;
  // A pointer to member lets drawing and editing reach the same flag through one table row, as
  // st.*(flag->field).
  bool Settings::*field;
  ui::Help help;
};

// Fields 3, 4 and 6 to 15; fields 1, 2, 5 and 16 are not flags.
constexpr std::array<OverallFlag, 12> OverallFlags = {{
    {"(Y, N)   =Allow swapping to EMS if available", &Settings::SwapToEms, ui::Help::SetupSwapping},
    {"(Y, N)   =Allow swapping to XMS if available", &Settings::SwapToXms, ui::Help::SetupSwapping},
    {"(Y, N)   =Show file and drive colors in panels", &Settings::ShowFileColors,
     ui::Help::SetupOverall},
    {"(Y, N)   =Show volume labels with panel paths", &Settings::ShowVolumeLabels,
     ui::Help::SetupOverall},
    {"(Y, N)   =Show military time clock on screen", &Settings::ShowClock, ui::Help::SetupOverall},
    {"(Y, N)   =Show panel file names in lower case", &Settings::LowerCaseNames,
     ui::Help::SetupOverall},
    {"(Y, N)   =Show function keys with main panels", &Settings::ShowFunctionKeys,
     ui::Help::SetupOverall},
    {"(Y, N)   =Run Pellmar utils closely integrated", &Settings::UtilsIntegrated,
     ui::Help::SetupUtilsIntegrated},
    {"(Y, N)   =Run internal editor with F4 -vs \x92"
     "F4",
     &Settings::InternalEditorOnF4, ui::Help::SetupOverall},
    {"(Y, N)   =Use normal DOS line cursor -vs block", &Settings::LineCursor,
     ui::Help::SetupOverall},
    {"(Y, N)   =Operate Pellmar in full Expert Mode", &Settings::ExpertMode,
     ui::Help::SetupOverall},
    {"(Y, N)   =Auto save panel states when quitting", &Settings::AutoSavePanelStates,
     ui::Help::SetupOverall},
}};

// Fields 3 and 4 map to rows 0 and 1 of the table, fields 6 to 15 to rows 2 to 11. The offset
// grows from 3 to 4 because field 5, the swap drive, has no row. Callers that loop over 3..15 must
// expect the null pointer for it.
const OverallFlag* FlagOfField(int f) {
  if (f == 3 || f == 4) return &OverallFlags[static_cast<size_t>(f - 3)];
  if (f >= 6 && f <= 15) return &OverallFlags[static_cast<size_t>(f - 4)];
  return nullptr;
}

// The drives the swap file may go to: every existing drive from C on.
std::string SwapDrives(Session& s) {
  // A list the panels already hold is used as it stands; the letters from DOS are gathered only
  // when that list is empty.
  if (!s.panels.HardDrives.empty()) return s.panels.HardDrives;
  std::string drives;
  for (const auto& d : s.dos.Drives())
    if (d.Letter >= 'C') drives += d.Letter;
  return drives;
}

// Shows the length of the password but not its text. Padding to 8 wipes out stars left from a
// longer one.
std::string PasswordStars(const Settings& st) {
  return ui::PadRight(std::string(std::min<size_t>(st.ScreenSaverPassword.size(), 8), '*'), 8);
}

void DrawOverall(Page& pg) {
  const Settings& st = pg.s.settings;
  std::string drives = SwapDrives(pg.s);
  // The label's upper end is the last letter of the list: "CDE" gives "(C..E)". With no drives it
  // reads "(C..C)".
  std::string last = drives.empty() ? "C" : std::string(1, drives.back());
  pg.Label(1, 3, "(0..2)   =Default color set for drives/files");
  pg.Label(2, 3, "(0..9)   =Screen saver in minutes -0 disables");
  pg.Label(5, 3, "(C.." + last + ")   =Swap drive if EMS/XMS not available");
  // On this page a field's number is also its row, so f serves for both.
  for (int f = 3; f <= 15; ++f)
    if (const OverallFlag* flag = FlagOfField(f)) pg.Label(f, 3, flag->label);
  pg.Label(16, 12, "=Screen saver password -not required");
  // The clamp applies to what is drawn; the stored number stays as it is.
  pg.Value(1, 10, std::to_string(ClampColorMode(st.ColorMode)));
  pg.Value(2, 10, std::to_string(std::clamp(st.ScreenSaverMinutes, 0, 9)));
  pg.Value(5, 10, std::string(1, st.SwapDrive));
  for (int f = 3; f <= 15; ++f)
    if (const OverallFlag* flag = FlagOfField(f)) pg.Value(f, 10, YesNo(st.*(flag->field)));
  pg.Value(16, 3, PasswordStars(st));
}

uint8_t EditOverall(Page& pg, int f) {
  Settings& st = pg.s.settings;
  if (f == 1) return EditDigit(pg, 1, 10, st.ColorMode, 0, 2, ui::Help::SetupOverall);
  if (f == 2) return EditDigit(pg, 2, 10, st.ScreenSaverMinutes, 0, 9, ui::Help::SetupOverall);
  if (f == 5) {
    std::string drives = SwapDrives(pg.s);
    for (;;) {
      std::string t(1, st.SwapDrive);
      uint8_t key = EditText(pg, 5, 10, t, {.width = 1, .help = ui::Help::SetupSwapping});
      // An emptied field keeps the old drive, and the redraw below brings its letter back.
      if (!IsCancelKey(key) && !t.empty()) {
        // The letter must be in C..Z and also in the drive list: with drives "CD" an 'E' beeps and
        // the field is asked again.
        if (t[0] < 'C' || t[0] > 'Z' || drives.find(t[0]) == std::string::npos) {
          ui::ErrorBuzz(pg.s);
          continue;
        }
        st.SwapDrive = t[0];
      }
      pg.Value(5, 10, std::string(1, st.SwapDrive));
      return key;
    }
  }
  if (f == 16) {
    std::string t = st.ScreenSaverPassword;
    uint8_t key =
        EditText(pg, 16, 3, t, {.width = 8, .masked = true, .help = ui::Help::SetupOverall});
    // Here an empty answer counts: it clears the password, where the swap drive field would keep
    // its old value.
    if (!IsCancelKey(key)) st.ScreenSaverPassword = ui::Trim(t);
    pg.Value(16, 3, PasswordStars(st));
    return key;
  }
  // Fields 1, 2, 5 and 16 have returned above, so for the remaining fields of the page the pointer
  // is not null. A new field that is not a flag needs its own branch before this line.
  const OverallFlag* flag = FlagOfField(f);
  return EditFlag(pg, f, 10, st.*(flag->field), flag->help);
}

// ---------------------------------------------------------------- 2: viewers and editors

struct Program {
  const char* label;
  bool Settings::*swap;
  // Drawing and editing both go through the two member pointers, so a row of Programs is all that
  // ties a label to its settings.
  std::string Settings::*command;
};
constexpr std::array<Program, 4> Programs = {{
    {"S External Viewer1 (F3)", &Settings::Viewer1Swap, &Settings::Viewer1Command},
    {"S External Viewer2 (\x92"
     "F3)",
     &Settings::Viewer2Swap, &Settings::Viewer2Command},
    {"S External Editor (F4\xF7\x92"
     "F4)",
     &Settings::EditorSwap, &Settings::EditorCommand},
    {"S External Multi-File Editor (^F4)", &Settings::MultiEditorSwap,
     &Settings::MultiEditorCommand},
}};

void DrawViewers(Page& pg) {
  const Settings& st = pg.s.settings;
  // Each program takes three rows: label, values, blank. The fourth (i = 3) has its label on row
  // 10 and its values on row 11.
  for (int i = 0; i < 4; ++i) {
    const Program& p = Programs[static_cast<size_t>(i)];
    pg.Label(1 + 3 * i, 3, p.label);
    pg.Value(2 + 3 * i, 3, YesNo(st.*(p.swap)));
    pg.Value(2 + 3 * i, 5, Shown(st.*(p.command), 35));
  }
}

// One field covers both the swap flag and the command. The flag is stored as soon as its part
// ends, so a cancel in the command part does not undo it.
uint8_t EditViewers(Page& pg, int f) {
  Settings& st = pg.s.settings;
  const Program& p = Programs[static_cast<size_t>(f - 1)];
  const int r = 2 + 3 * (f - 1);
  uint8_t key = EditFlag(pg, r, 3, st.*(p.swap), ui::Help::SetupViewers);
  // The other pages go on to the next part only after Enter. Here the keys that leave are listed
  // instead, so Up and Down also lead on to the command.
  if (key == k::Tab || key == k::ShiftTab || key == k::F2 || IsCancelKey(key)) return key;
  std::string t = st.*(p.command);
  key =
      EditText(pg, r, 5, t,
               {.width = 35, .maxLength = 64, .upperCase = false, .help = ui::Help::SetupViewers});
  if (!IsCancelKey(key)) {
    t = WithoutAmpersand(ui::Trim(t));
    // A program command is not left empty by this field: clearing it stores "{Internal}".
    st.*(p.command) = t.empty() ? "{Internal}" : t;
  }
  // Shows the first 35 characters of a command that may hold 64.
  pg.Value(r, 5, Shown(st.*(p.command), 35));
  return key;
}

// ---------------------------------------------------------------- 3: program associations

// Entry e (1..32): blocks of eight, 1-8 and 9-16 on the left, 17-24 and 25-32 on the right.
int AssocRow(int e) { return ((e - 1) % 16 < 8 ? 2 : 11) + (e - 1) % 8; }
// Together with AssocRow, entry 20 lands on row 5, column 40. The blocks fill rows 2 to 9 and 11
// to 18, leaving rows 1 and 10 for the headings.
int AssocCol(int e) { return e <= 16 ? 3 : 40; }

// Draws all four parts of the entry, so it can be called after any of them has changed. Just the
// first 24 characters of the command are visible.
void DrawAssociation(Page& pg, int e) {
  const ProgramAssociation& a = pg.s.settings.ProgramAssociations[static_cast<size_t>(e - 1)];
  int r = AssocRow(e), c = AssocCol(e);
  pg.Value(r, c, Shown(a.Extension, 3));
  pg.Value(r, c + 4, YesNo(a.Swap));
  pg.Value(r, c + 6, YesNo(a.OnView));
  pg.Value(r, c + 9, Shown(a.Command, 24));
}

void DrawAssociations(Page& pg) {
  for (int r : {1, 10})
    for (int c : {3, 40}) pg.Label(r, c, "Ext S F3 Program/Command Line");
  for (int e = 1; e <= 32; ++e) DrawAssociation(pg, e);
}

// Runs the four parts in turn: extension, swap flag, F3 flag, command. Each is stored before the
// next begins, so leaving halfway keeps the parts already done.
uint8_t EditAssociation(Page& pg, int e) {
  ProgramAssociation& a = pg.s.settings.ProgramAssociations[static_cast<size_t>(e - 1)];
  const int r = AssocRow(e), c = AssocCol(e);
  const ui::Help help = ui::Help::SetupProgramAssociations;
  std::string ext = a.Extension;
  uint8_t key = EditText(pg, r, c, ext, {.width = 3, .help = help});
  // No test for a cancel is needed: EditText then leaves ext as it was, and the old extension is
  // written back.
  a.Extension = ui::Trim(ext);
  DrawAssociation(pg, e);
  // A key other than Enter goes straight to the form loop, which moves to another entry or ends
  // the page.
  if (!NextPart(key)) return key;
  if (key = EditFlag(pg, r, c + 4, a.Swap, help); !NextPart(key)) return key;
  if (key = EditFlag(pg, r, c + 6, a.OnView, help); !NextPart(key)) return key;
  std::string command = a.Command;
  key = EditText(pg, r, c + 9, command,
                 {.width = 24, .maxLength = 64, .upperCase = false, .help = help});
  // As for the viewers, one leading ampersand is dropped, but an empty command stays empty here.
  a.Command = WithoutAmpersand(ui::Trim(command));
  DrawAssociation(pg, e);
  return key;
}

// ---------------------------------------------------------------- 4: colour associations

// Entry e (1..48): four blocks of twelve side by side.
int ColorRow(int e) { return 4 + (e - 1) % 12; }
// Blocks start at columns 3, 18, 33 and 48. Entry 13 opens the second block at row 4, column 18;
// entry 48 ends the last one at row 15.
int ColorCol(int e) { return 3 + 15 * ((e - 1) / 12); }

// The preview set lives in the page and not in the settings, so trying out palettes changes
// nothing that F2 would save.
const FilePalette& PreviewPalette(const Page& pg) {
  return BuiltInFilePalette(pg.previewSet >= 0 ? pg.previewSet
                                               : ClampColorMode(pg.s.settings.ColorMode));
}

void DrawColorEntry(Page& pg, int e) {
  const ColorAssociation& a = pg.s.settings.ColorAssociations[static_cast<size_t>(e - 1)];
  int r = ColorRow(e), c = ColorCol(e);
  pg.Value(r, c, Shown(a.Extension, 3));
  // Colours are shown as letters counted from '@' (64): 0 is '@', 1 is 'A', 12 is 'L'.
  pg.Value(r, c + 4, std::string(1, static_cast<char>(64 + std::clamp(a.Color, 0, 12))));
  const bool free = a.Extension.empty() && a.Color == 0;
  std::string sample = free ? "*.???" : a.Extension.empty() ? "*" : "*." + a.Extension;
  uint8_t attr =
      free ? pg.valueAttr : PreviewPalette(pg)[static_cast<size_t>(std::clamp(a.Color, 0, 12))];
  // The six columns are blanked first, because a sample such as "*" does not cover the one it
  // replaces.
  pg.Value(r, c + 6, "      ");
  pg.Text(r, c + 6, sample, attr);
}

// Holds everything on the page that depends on the palette, so that PreviewColors can redraw it
// without the fixed headings.
void DrawColorSamples(Page& pg) {
  const FilePalette& palette = PreviewPalette(pg);
  pg.Label(1, 3, "Colors=");
  // The first sample starts at column 10, right after the seven characters of "Colors=", and each
  // one takes three columns.
  for (int i = 1; i <= 12; ++i)
    pg.Text(1, 7 + 3 * i, std::string(" ") + static_cast<char>(64 + i) + " ",
            palette[static_cast<size_t>(i)]);
  for (int e = 1; e <= 48; ++e) DrawColorEntry(pg, e);
}

void DrawColors(Page& pg) {
  pg.Label(2, 3, "   '@'=the defined default setup color");
  for (int b = 0; b < 4; ++b) pg.Label(3, 3 + 15 * b, "Ext ? Color");
  DrawColorSamples(pg);
}

uint8_t EditColor(Page& pg, int e) {
  ColorAssociation& a = pg.s.settings.ColorAssociations[static_cast<size_t>(e - 1)];
  const int r = ColorRow(e), c = ColorCol(e);
  const ui::Help help = ui::Help::SetupColorAssociations;
  std::string ext = a.Extension;
  uint8_t key = EditText(pg, r, c, ext, {.width = 3, .help = help});
  // A cancelled input writes the old extension back, as in EditAssociation.
  a.Extension = ui::Trim(ext);
  DrawColorEntry(pg, e);
  if (!NextPart(key)) return key;
  for (;;) {
    std::string t(1, static_cast<char>(64 + std::clamp(a.Color, 0, 12)));
    key = EditText(pg, r, c + 4, t, {.width = 1, .help = help});
    if (IsCancelKey(key)) break;
    // An emptied field means the default colour, just as a typed '@' does.
    char letter = t.empty() ? '@' : t[0];
    if (letter >= '@' && letter <= 'L') {
      // '@' to 'L' become 0 to 12; 'C' gives 3.
      a.Color = letter - '@';
      break;
    }
    ui::ErrorBuzz(pg.s);
    // A refused letter also puts the entry back to the default, so the field is asked again with
    // '@' in it.
    a.Color = 0;
    DrawColorEntry(pg, e);
  }
  DrawColorEntry(pg, e);
  return key;
}

// ---------------------------------------------------------------- 5: drive colours

int DriveRow(int d) { return 3 + (d - 1) % 13; }
// Drives A to M stand on the left and N to Z on the right, thirteen each, which matches the page's
// Tab step: Tab on A goes to N in the same row.
int DriveCol(int d) { return d <= 13 ? 3 : 23; }

void DrawDrive(Page& pg, int d) {
  const Settings& st = pg.s.settings;
  // The stored byte can hold more than 7, so it is limited before it picks a letter and a colour
  // set.
  int value = std::min<int>(st.DriveColors[static_cast<size_t>(d - 1)], 7);
  int r = DriveRow(d), c = DriveCol(d);
  pg.Value(r, c, std::string(1, static_cast<char>('A' + d - 1)));
  pg.Value(r, c + 4, std::string(1, static_cast<char>(64 + value)));
  // Only colour mode 2 gives each drive its own set: value 0 uses set 2 and value 7 uses set 9. In
  // the other modes every drive shows the current set, so the samples look alike.
  const ui::ColorSet& set = st.ColorMode == 2 ? BuiltInColorSet(value + 2) : CurrentSet(pg.s);
  pg.Text(r, c + 6, "hi", ui::SlotColor(set, ui::Slot::ActiveFrame));
  pg.Text(r, c + 9, "lo", ui::SlotColor(set, ui::Slot::PanelText));
}

void DrawDrives(Page& pg) {
  pg.Label(1, 3, "Colors=");
  // The legend starts at 1 because 0, shown as '@', is the normal set and not a colour of its own.
  for (int i = 1; i <= 7; ++i)
    pg.Text(1, 7 + 3 * i, std::string(" ") + static_cast<char>(64 + i) + " ",
            ui::SlotColor(BuiltInColorSet(i + 2), ui::Slot::PanelText));
  pg.Label(2, 3, "Drv ? Color");
  pg.Label(2, 23, "Drv ? Color");
  for (int d = 1; d <= 26; ++d) DrawDrive(pg, d);
}

uint8_t EditDrive(Page& pg, int d) {
  // A reference to the table entry itself: an accepted letter changes the live settings at once,
  // and DrawDrive reads it from there.
  uint8_t& value = pg.s.settings.DriveColors[static_cast<size_t>(d - 1)];
  uint8_t key = 0;
  for (;;) {
    std::string t(1, static_cast<char>(64 + std::min<int>(value, 7)));
    key = EditText(pg, DriveRow(d), DriveCol(d) + 4, t,
                   {.width = 1, .help = ui::Help::SetupDriveColors});
    if (IsCancelKey(key)) break;
    char letter = t.empty() ? '@' : t[0];
    // The range is narrower than for files: '@' to 'G' give 0 to 7.
    if (letter >= '@' && letter <= 'G') {
      value = static_cast<uint8_t>(letter - '@');
      break;
    }
    ui::ErrorBuzz(pg.s);
    // As on the file colour page, a refused letter sets the drive back to the default before it is
    // asked again.
    value = 0;
    DrawDrive(pg, d);
  }
  DrawDrive(pg, d);
  return key;
}

// ---------------------------------------------------------------- 6: hotkey commands

void DrawHotkey(Page& pg, int h) {
  const HotkeyCommand& hk = pg.s.settings.HotkeyCommands[static_cast<size_t>(h - 1)];
  // Row 1 holds the heading, so hotkey h stands on row 1 + h. Padding to two places lines up 1 to
  // 9 with 10.
  pg.Label(1 + h, 3, ui::PadLeft(std::to_string(h), 2));
  pg.Value(1 + h, 10, Shown(hk.Text, 6));
  pg.Value(1 + h, 17, YesNo(hk.Swap));
  pg.Value(1 + h, 19, Shown(hk.Command, 24));
}

void DrawHotkeys(Page& pg) {
  pg.Label(1, 3, "Hotkey Text   S Command Line");
  for (int h = 1; h <= 10; ++h) DrawHotkey(pg, h);
}

// Three parts in the manner of EditAssociation, each stored before the next begins. Text and
// command keep their case, as upperCase is off for both.
uint8_t EditHotkey(Page& pg, int h) {
  HotkeyCommand& hk = pg.s.settings.HotkeyCommands[static_cast<size_t>(h - 1)];
  const ui::Help help = ui::Help::SetupHotkeys;
  std::string text = hk.Text;
  uint8_t key = EditText(pg, 1 + h, 10, text, {.width = 6, .upperCase = false, .help = help});
  hk.Text = ui::Trim(text);
  DrawHotkey(pg, h);
  if (!NextPart(key)) return key;
  if (key = EditFlag(pg, 1 + h, 17, hk.Swap, help); !NextPart(key)) return key;
  std::string command = hk.Command;
  key = EditText(pg, 1 + h, 19, command,
                 {.width = 24, .maxLength = 64, .upperCase = false, .help = help});
  // Only trimmed: a leading ampersand stays, unlike in the program associations.
  hk.Command = ui::Trim(command);
  DrawHotkey(pg, h);
  return key;
}

// ---------------------------------------------------------------- 7: quick directories

int QuickRow(int q) { return 2 + (q - 1) % 13; }
// Entry 14, the letter N, opens the right half at row 2, column 40.
int QuickCol(int q) { return q <= 13 ? 3 : 40; }

void DrawQuick(Page& pg, int q) {
  pg.Label(QuickRow(q), QuickCol(q), std::string(1, static_cast<char>('A' + q - 1)));
  // A stored path can be twice as long as its field. CutMiddle is given the field's 33 columns as
  // its limit, and Shown then pads the result to wipe out the old text.
  pg.Value(
      QuickRow(q), QuickCol(q) + 2,
      Shown(ui::CutMiddle(pg.s.settings.QuickDirectories[static_cast<size_t>(q - 1)], 33), 33));
}

void DrawQuicks(Page& pg) {
  pg.Label(1, 3, "For Quick Directory Changes With Main Program F9 Key");
  for (int q = 1; q <= 26; ++q) DrawQuick(pg, q);
}

// Bounds both a typed path and one taken from a panel.
constexpr size_t MaxQuickDirectory = 66;

// The directory of panel n, without a trailing backslash unless it is a root.
std::string PanelDirectoryText(Session& s, int n) {
  std::string dir = s.dos.FullPath(ui::StripBackslash(s.panel[static_cast<size_t>(n)].Path));
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

uint8_t EditQuick(Page& pg, int q) {
  Session& s = pg.s;
  std::string& entry = s.settings.QuickDirectories[static_cast<size_t>(q - 1)];
  // Declared outside the loop on purpose: a refused path stays in the field to be corrected, and a
  // path taken from a panel appears there on the next turn.
  std::string t = entry;
  uint8_t key = 0;
  for (;;) {
    key = EditText(pg, QuickRow(q), QuickCol(q) + 2, t,
                   {.width = 33,
                    .maxLength = static_cast<int>(MaxQuickDirectory),
                    .viewEditKeysEnd = true,
                    .help = ui::Help::SetupQuickDirectories});
    if (IsCancelKey(key)) break;
    // F3 fetches the directory of panel 1 and F4 that of panel 2. The path only goes into the
    // field; it is stored when the field is next left with another key that is not a cancel. A
    // path that is too long leaves the typed text alone.
    if (key == k::F3 || key == k::F4) {
      std::string dir = PanelDirectoryText(s, key == k::F3 ? 1 : 2);
      if (dir.size() > MaxQuickDirectory) {
        ui::ShowMessage(s, ui::Msg::QuickDirTooLong);
      } else {
        t = dir;
      }
      continue;
    }
    t = ui::Trim(t);
    // The shortest path accepted is a root such as "C:\"; "C:" and "DOS" are refused. The length
    // is tested first, so that t[1] and t[2] exist. An empty text passes and clears the entry.
    if (!t.empty() && (t.size() < 3 || t[1] != ':' || t[2] != '\\')) {
      ui::ShowMessage(s, ui::Msg::NotFullPath);
      continue;
    }
    // The only place that changes the setting; Esc and F10 leave the loop before it.
    entry = t;
    break;
  }
  DrawQuick(pg, q);
  return key;
}

// ---------------------------------------------------------------- 8: filter sets

int FilterRow(int f) { return 2 + (f - 1) % 16; }
// Columns are six apart, like the headings in DrawFilters: field 17 opens the second set at row 2,
// column 9.
int FilterCol(int f) { return 3 + 6 * ((f - 1) / 16); }
// Field 17 is slot [1][0], the first of the DBs, and field 112 is slot [6][15]. The executables
// class has no fields, as FilterSets starts with the WPs. The result is a reference, so EditFilter
// stores through it.
std::string& FilterSlot(Session& s, int f) {
  return s.settings
      .FilterSets[static_cast<size_t>((f - 1) / 16)][static_cast<size_t>((f - 1) % 16)];
}

void DrawFilters(Page& pg) {
  pg.Text(1, 3, "WPs   DBs   SSs   Pics  Zips  Misc  Other",
          ui::SlotColor(pg.s.screen, ui::Slot::MenuItem));
  for (int f = 1; f <= 112; ++f)
    pg.Value(FilterRow(f), FilterCol(f), Shown(FilterSlot(pg.s, f), 3));
}

// Like EditQuick, keeps the refused text in the field for correction and stores only an accepted
// one.
uint8_t EditFilter(Page& pg, int f) {
  std::string& slot = FilterSlot(pg.s, f);
  std::string t = slot;
  uint8_t key = 0;
  for (;;) {
    key = EditText(pg, FilterRow(f), FilterCol(f), t,
                   {.width = 3, .help = ui::Help::SetupFilterSets});
    if (IsCancelKey(key)) break;
    t = ui::Trim(t);
    // Both wildcards are stored as '*', so the test below has one character to look for, and a
    // refused answer comes back with '*' in place of '?'.
    std::replace(t.begin(), t.end(), '?', '*');
    size_t star = t.find('*');
    // The first star must be the third character: "AB*" passes, and so does "AB?" once it is
    // changed, but "A*" and "A**" are refused. A text without a wildcard passes at any length up
    // to three.
    if (star != std::string::npos && star != 2) {
      ui::ShowMessage(pg.s, ui::Msg::FilterWildcardNotLast);
      continue;
    }
    slot = t;
    break;
  }
  pg.Value(FilterRow(f), FilterCol(f), Shown(slot, 3));
  return key;
}

// ---------------------------------------------------------------- 9: ignored directories

void DrawIgnored(Page& pg) {
  // One column of ten, where the field number is also the row.
  for (int i = 1; i <= 10; ++i)
    pg.Value(i, 3, Shown(pg.s.settings.IgnoredDirectories[static_cast<size_t>(i - 1)], 26));
}

uint8_t EditIgnored(Page& pg, int i) {
  std::string& dir = pg.s.settings.IgnoredDirectories[static_cast<size_t>(i - 1)];
  std::string t = dir;
  uint8_t key = EditText(pg, i, 3, t, {.width = 26, .help = ui::Help::SetupIgnored});
  if (!IsCancelKey(key)) {
    t = ui::Trim(t);
    // A drive prefix is cut off, so "C:\TEMP" is stored as "\TEMP". An input of just "C:" becomes
    // empty and clears the entry.
    if (t.size() >= 2 && t[1] == ':') t.erase(0, 2);
    dir = t;
  }
  pg.Value(i, 3, Shown(dir, 26));
  return key;
}

// ---------------------------------------------------------------- 10: network operations

void DrawNetwork(Page& pg) {
  const Settings& st = pg.s.settings;
  pg.Label(1, 3, "(Y, N)   =Allow network log file notifications");
  pg.Label(2, 3, "(Y, N)   =Private vs local menu on networks");
  pg.Label(3, 12, "=User name for prompt on networks");
  pg.Value(1, 10, YesNo(st.LogNotifications));
  pg.Value(2, 10, YesNo(st.PrivateMenus));
  // The name fills columns 3 to 10, which keeps it clear of its label at column 12.
  pg.Value(3, 3, Shown(st.NetworkUserName, 8));
}

uint8_t EditNetwork(Page& pg, int f) {
  Settings& st = pg.s.settings;
  if (f == 1) return EditFlag(pg, 1, 10, st.LogNotifications, ui::Help::SetupNetwork);
  if (f == 2) return EditFlag(pg, 2, 10, st.PrivateMenus, ui::Help::SetupNetwork);
  const bool named = !st.NetworkUserName.empty() && st.NetworkUserName != "???";
  uint8_t key = 0;
  for (;;) {
    // Read again on each turn, so a refused answer gives way to the stored name.
    std::string t = st.NetworkUserName;
    key = EditText(pg, 3, 3, t, {.width = 8, .help = ui::Help::SetupNetwork});
    // Must come before the cancel test. EditText reports Esc while the program is ending, and in
    // network mode without a name that Esc would be refused and the loop would not end.
    if (pg.s.prog.Ending) break;
    if (IsCancelKey(key)) {
      // On a network the field can be cancelled only if a name was there before; otherwise Esc and
      // F10 beep and the name is asked again. In single-user mode a cancel is accepted at once.
      if (!pg.s.network.NetworkMode || named) break;
      ui::ErrorBuzz(pg.s);
      continue;
    }
    t = ui::Trim(t);
    // Off the network an empty name is accepted and stored.
    if (t.empty() && pg.s.network.NetworkMode) {
      ui::ErrorBuzz(pg.s);
      continue;
    }
    st.NetworkUserName = t;
    break;
  }
  pg.Value(3, 3, Shown(st.NetworkUserName, 8));
  return key;
}

}  // namespace

void DrawPage(Page& pg) {
  // Without a default label a compiler can warn when a new SetupPageId has no case here.
  switch (pg.id) {
    case Id::Overall:
      return DrawOverall(pg);
    case Id::ViewersEditors:
      return DrawViewers(pg);
    case Id::ProgramAssociations:
      return DrawAssociations(pg);
    case Id::ColorAssociations:
      return DrawColors(pg);
    case Id::DriveColors:
      return DrawDrives(pg);
    case Id::Hotkeys:
      return DrawHotkeys(pg);
    case Id::QuickDirectories:
      return DrawQuicks(pg);
    case Id::FilterSets:
      return DrawFilters(pg);
    case Id::IgnoredDirectories:
      return DrawIgnored(pg);
    case Id::Network:
      return DrawNetwork(pg);
  }
}

// The form loop passes f from 1 to the fields count in Layouts. The editors index their tables
// with f - 1 and make no check of their own, so that count must match each table's size.
uint8_t EditField(Page& pg, int f) {
  switch (pg.id) {
    case Id::Overall:
      return EditOverall(pg, f);
    case Id::ViewersEditors:
      return EditViewers(pg, f);
    case Id::ProgramAssociations:
      return EditAssociation(pg, f);
    case Id::ColorAssociations:
      return EditColor(pg, f);
    case Id::DriveColors:
      return EditDrive(pg, f);
    case Id::Hotkeys:
      return EditHotkey(pg, f);
    case Id::QuickDirectories:
      return EditQuick(pg, f);
    case Id::FilterSets:
      return EditFilter(pg, f);
    case Id::IgnoredDirectories:
      return EditIgnored(pg, f);
    case Id::Network:
      return EditNetwork(pg, f);
  }
  // Reached only for an id outside the enumeration; Esc makes the form loop close the page instead
  // of asking for ever.
  return k::Esc;
}

void PreviewColors(Page& pg, uint8_t key) {
  // Alt+1 to Alt+7 choose sets 3 to 9, which relies on their key codes being consecutive; Alt+0
  // goes back to the set in use.
  pg.previewSet = key == k::Alt0 ? -1 : key - k::Alt1 + 3;
  DrawColorSamples(pg);
}

}  // namespace pellmar::config
