// The configuration file's text form: defaults, the flags line, the round trip, and bad
// input (truncated, binary, very long lines).
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "config/scramble.hpp"

namespace pellmar::config {

// Readable failure output for the table records.
void PrintTo(const ProgramAssociation& a, std::ostream* os) {
  *os << "{" << a.Extension << "|" << a.Command << "|" << a.Swap << a.OnView << "}";
}
// These printers stand outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup in the namespace of the printed type.
void PrintTo(const ColorAssociation& c, std::ostream* os) {
  *os << "{" << c.Extension << "|" << c.Color << "}";
}
void PrintTo(const HotkeyCommand& h, std::ostream* os) {
  *os << "{" << h.Text << "|" << h.Command << "|" << h.Swap << "}";
}

namespace {

// Gives each test a fresh object to start from. The base name goes into some hotkey labels and
// commands, and ColorMode comes out as 2.
Settings Defaults(std::string_view base = "PELLMAR") {
  Settings st;
  SetDefaultSettings(st, base, 2);
  return st;
}

// Splits at CR LF pairs only, so a stray CR or LF stays inside its entry. Text that ends with CR
// LF gives no extra empty entry, which lets the entry count equal the number of file lines. Entry
// n - 1 is file line n throughout these tests.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Puts the first count lines back together, each with its CR LF, and stops early if there are
// fewer. A smaller count makes a truncated file.
std::string JoinCrLf(const std::vector<std::string>& lines, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
  return out;
}

// Every value differs from its default; strings fill their fields.
Settings NonDefault() {
  Settings st = Defaults();
  st.SwapDrive = 'E';
  st.ColorMode = 1;
  st.ExpertMode = true;
  st.ScreenSaverMinutes = 9;
  st.FullHeightPanels = true;
  // The panel arrays are indexed by panel number, 1 or 2, so element 0 is not used here.
  st.SortKey[1] = 'S';
  st.SortKey[2] = 'U';
  st.AttrMode[1] = true;
  st.AttrMode[2] = true;
  st.FullMode[1] = true;
  st.FullMode[2] = true;
  st.OtherPanelVisible = false;
  st.ActivePanel = 1;
  st.StatusPanelShown = false;
  for (bool* b : {&st.InternalEditorOnF4, &st.ShowVolumeLabels, &st.SwapToEms, &st.ShowFileColors,
                  &st.SwapToXms, &st.Viewer1Swap, &st.Viewer2Swap, &st.EditorSwap, &st.ShowClock,
                  &st.PrivateMenus, &st.LogNotifications, &st.UtilsIntegrated, &st.LineCursor,
                  &st.LowerCaseNames, &st.ShowFunctionKeys, &st.MultiEditorSwap})
    *b = false;
  st.AutoSavePanelStates = true;
  // Exactly 19 characters, the full width of this field, with two escape characters to show that
  // control codes survive.
  st.PrinterSetup = "\x1B@\x1B(s12H 0123456789";
  st.Viewer1Command = "list " + std::string(75, 'v');
  st.Viewer2Command = "{Internal} two";
  st.EditorCommand = "c:\\tools\\ed.exe -x";
  st.NetworkUserName = "JOHANNAB";
  for (size_t i = 0; i < 32; ++i) {
    auto& a = st.ProgramAssociations[i];
    // Every third extension fills its three characters, as "?0*" does, and the others have two, as
    // "D1", so that padding is tested too.
    a.Extension = i % 3 ? "D" + std::to_string(i % 10) : "?" + std::to_string(i % 10) + "*";
    // The length varies with i: entry 0 has 54 characters, and entries 19 and 29 reach the limit
    // of 64.
    a.Command = "run" + std::to_string(i) + " " + std::string(49 + i % 10, 'c');
    a.Swap = i % 2 == 0;
    a.OnView = i % 3 == 0;
  }
  st.ProgramAssociations[31].Command = std::string(64, 'z');
  for (size_t i = 0; i < 48; ++i) {
    auto& c = st.ColorAssociations[i];
    // Entry 7 has a colour but no extension, so its line must begin with three spaces.
    c.Extension = i == 7 ? "" : "X" + std::to_string(i);
    // Runs through all colours from 0 to 12, because 5 and 13 share no factor. Entry 0 gets 1 and
    // entry 7 gets 36 % 13 = 10.
    c.Color = static_cast<int>((i * 5 + 1) % 13);
  }
  st.ScreenSaverPassword = "s3cr 7!x";
  for (size_t i = 0; i < 10; ++i) {
    auto& h = st.HotkeyCommands[i];
    h.Text = "Key" + std::to_string(i);
    h.Command = "cmd" + std::to_string(i) + " ?";
    h.Swap = i % 2 == 1;
  }
  // Label and command are both full, 6 and 64 characters. No space is left between them, so the
  // reader has to split by position.
  st.HotkeyCommands[9].Text = "SixChr";
  st.HotkeyCommands[9].Command = std::string(63, 'h') + "!";
  for (size_t i = 0; i < 10; ++i)
    st.IgnoredDirectories[i] = "\\IGN" + std::to_string(i) + "\\DEEPER";
  // 26 characters, the longest ignored directory that is kept.
  st.IgnoredDirectories[9] = "\\" + std::string(25, 'I');
  st.LastLogStamp = -123456789;
  // Colours 0 to 7 in rotation: drive A gets 3, drive F gets 0.
  for (size_t d = 0; d < 26; ++d) st.DriveColors[d] = static_cast<uint8_t>((d + 3) % 8);
  for (size_t k = 0; k < 7; ++k)
    for (size_t j = 0; j < 16; ++j)
      st.FilterSets[k][j] = std::string(1, static_cast<char>('A' + k)) + std::to_string(j);
  st.MultiEditorCommand = "multi /n /x";
  for (size_t q = 0; q < 26; ++q)
    st.QuickDirectories[q] =
        std::string(1, static_cast<char>('A' + q)) + ":\\QUICK\\DIR" + std::to_string(q);
  // 66 characters, the longest quick directory that is kept.
  st.QuickDirectories[25] = "Z:\\" + std::string(63, 'Q');
  return st;
}

TEST(ConfigText, DefaultsAreThoseOfAnInstallationWithoutFile) {
  Settings st = Defaults();
  EXPECT_EQ(st.ScreenSaverMinutes, 5);
  EXPECT_TRUE(st.SwapToEms && st.SwapToXms && st.InternalEditorOnF4 && st.LowerCaseNames &&
              st.ShowClock && st.ShowFunctionKeys && st.StatusPanelShown && st.OtherPanelVisible);
  EXPECT_FALSE(st.ExpertMode || st.AutoSavePanelStates || st.FullHeightPanels);
  EXPECT_EQ(st.SwapDrive, 'C');
  EXPECT_EQ(st.ActivePanel, 2);
  EXPECT_EQ(st.ColorMode, 2);
  for (int side : {1, 2}) {
    EXPECT_EQ(st.SortKey[side], 'F');
    EXPECT_FALSE(st.FullMode[side]);
    EXPECT_FALSE(st.AttrMode[side]);
  }
  EXPECT_EQ(st.NetworkUserName, "???");
  EXPECT_EQ(st.Viewer1Command, "qxv");
  EXPECT_EQ(st.Viewer2Command, "{Internal}");
  EXPECT_EQ(st.EditorCommand, "qxe");
  EXPECT_EQ(st.MultiEditorCommand, "qxe /n");

  // Extension colours: executables, text files and archives, the rest free.
  std::vector<std::pair<size_t, ColorAssociation>> rules = {
      {1, {"COM", 5}},   {2, {"EXE", 5}},   {3, {"BAT", 4}},   {13, {"TXT", 6}},  {14, {"DOC", 6}},
      {15, {"INI", 6}},  {16, {"", 6}},     {25, {"ZIP", 12}}, {26, {"LZH", 12}}, {27, {"ARJ", 12}},
      {28, {"PAK", 12}}, {29, {"ARC", 12}}, {30, {"ZOO", 12}}};
  std::array<ColorAssociation, 48> expected{};
  // The rules count entries from 1 and the array from 0. Entries without a rule stay empty with
  // colour 0, so the loop below also proves that nothing else was filled in.
  for (auto& [n, rule] : rules) expected[n - 1] = rule;
  for (size_t i = 0; i < 48; ++i)
    EXPECT_EQ(st.ColorAssociations[i], expected[i]) << "entry " << i + 1;

  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(st.ProgramAssociations[i].Command, "pellmarz");
    EXPECT_TRUE(st.ProgramAssociations[i].OnView);
  }
  EXPECT_EQ(st.ProgramAssociations[8], (ProgramAssociation{"ZIP", "pkzip -vbmn", true, false}));
  // An unused association still has both flags set.
  EXPECT_EQ(st.ProgramAssociations[5], (ProgramAssociation{"", "", true, true}));

  EXPECT_EQ(st.HotkeyCommands[1], (HotkeyCommand{"Set", "set |more", false}));
  EXPECT_EQ(st.HotkeyCommands[2], (HotkeyCommand{"PELLMA", "pellmarv?", true}));  // cut to 6
  EXPECT_EQ(st.HotkeyCommands[4], (HotkeyCommand{"C.SYS", "+c:\\config.sys", false}));
  EXPECT_EQ(st.HotkeyCommands[7], (HotkeyCommand{"Mem", "mem /c |more", true}));
  // The base name is used as given in the label and in lower case in the command: "FM" gives
  // "FMFind" and "fmf?". The label just fits in 6 characters, unlike the one cut above.
  EXPECT_EQ(Defaults("FM").HotkeyCommands[6], (HotkeyCommand{"FMFind", "fmf?", true}));

  EXPECT_EQ(st.IgnoredDirectories[0], "\\MAIL");
  EXPECT_EQ(st.IgnoredDirectories[1], "");
  EXPECT_EQ(st.DriveColors[0], 7);
  EXPECT_EQ(st.DriveColors[1], 7);
  EXPECT_EQ(st.DriveColors[2], 0);

  using Slots = std::array<std::string, 16>;
  // Slots not listed are empty strings, so each comparison also checks that the rest of the set is
  // free.
  EXPECT_EQ(st.FilterSets[0], (Slots{"DOC", "TXT", "WPS", "WRI", "SAM", "WS7"}));
  EXPECT_EQ(st.FilterSets[1], (Slots{"DBF", "DB", "RBF", "RXD", "DTF", "WDB"}));
  EXPECT_EQ(st.FilterSets[3], (Slots{"PIC", "PCX", "TIF", "GIF", "BMP", "WMF", "ICO", "CLP", "DRW",
                                     "GRF", "WPG", "WPB"}));
  EXPECT_EQ(st.FilterSets[4], (Slots{"ZIP", "LZH", "ARJ", "PAK", "ARC", "ZOO"}));
  EXPECT_EQ(st.FilterSets[5], Slots{});
  EXPECT_EQ(st.FilterSets[6], Slots{});
}

// The reader finds a value by its line number, so a line added or dropped would shift everything
// after it. The order is: 1 flags, 2 to 6 printer set-up, commands and user name, 7 to 70
// associations with two lines each, 71 to 118 colours, 119 password, 120 to 129 hotkeys, 130 to
// 134 ignored directories, 135 stamp, 136 drive colours, 137 to 143 filter sets, 144 multi-editor
// command, 145 to 149 more ignored directories, 150 to 154 filler, 155 to 180 quick directories.
TEST(ConfigText, FileLayoutIsFixedLinesWithCrLf) {
  Settings st = NonDefault();
  std::string text = FormatConfigText(st, true);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 180u);
  EXPECT_EQ(lines[0].size(), 32u);
  EXPECT_EQ(lines[0][0], '\x01');
  // Small numbers are stored as '@' plus the value: colour mode 1 is 'A' and 9 minutes are 'I'.
  // The T that ends the third group is the active panel, where panel 1 is written T and panel 2 F.
  EXPECT_EQ(lines[0].substr(1),
            "EATI"
            "TSUTTTT"
            "FT"
            "FFFFFFFFFFF"
            "T"
            "FFFFFF");
  EXPECT_EQ(lines[5], "JOHANNAB");
  EXPECT_EQ(lines[6], "?0*TT");  // association 1: pad 3, Swap, OnView
  EXPECT_EQ(lines[8], "D1 FF");
  EXPECT_EQ(lines[70], "X0 A");  // colour 1
  EXPECT_EQ(lines[77], "   J");  // colour 8: no extension, colour 10
  EXPECT_EQ(lines[118], ScrambleText("s3cr 7!x", true));
  // The flag comes first, then the label padded to 6 characters, then the command without padding.
  EXPECT_EQ(lines[119], "FKey0  cmd0 ?");
  EXPECT_EQ(lines[128], "TSixChr" + std::string(63, 'h') + "!");
  EXPECT_EQ(lines[134], "-123456789");
  // One character for each drive, again '@' plus the colour, so 3 is 'C' and 0 is '@'.
  EXPECT_EQ(lines[135], "CDEFG@ABCDEFG@ABCDEFG@ABCD");
  // 16 slots of three characters each, without separators; the space after "A0" is padding.
  EXPECT_EQ(lines[136].size(), 48u);
  EXPECT_EQ(lines[136].substr(0, 6), "A0 A1 ");
  EXPECT_EQ(lines[143], "multi /n /x");
  // The ten ignored directories are stored in two blocks of five, before the stamp and after the
  // multi-editor command. This is where the sixth one begins.
  EXPECT_EQ(lines[144], "\\IGN5\\DEEPER");
  for (int i = 149; i < 154; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], "dummy");
  EXPECT_EQ(lines[154], "A:\\QUICK\\DIR0");
  EXPECT_EQ(lines[179], "Z:\\" + std::string(63, 'Q'));
}

TEST(ConfigText, RoundTripKeepsEveryValue) {
  Settings written = NonDefault();
  std::string text = FormatConfigText(written, true);
  Settings read = Defaults();
  ASSERT_TRUE(ParseConfigText(text, read, LoadStartUp));
  // Parsing stores the first line in SavedFlagsLine, which the written settings do not have yet.
  // Without this copy the comparison would fail although each value came back.
  written.SavedFlagsLine = text.substr(0, 32);
  EXPECT_TRUE(read == written);
  // Field by field where it went wrong.
  EXPECT_EQ(read.ProgramAssociations, written.ProgramAssociations);
  EXPECT_EQ(read.ColorAssociations, written.ColorAssociations);
  EXPECT_EQ(read.HotkeyCommands, written.HotkeyCommands);
  EXPECT_EQ(read.FilterSets, written.FilterSets);
  EXPECT_EQ(read.QuickDirectories, written.QuickDirectories);
  EXPECT_EQ(read.IgnoredDirectories, written.IgnoredDirectories);
  EXPECT_EQ(read.ScreenSaverPassword, written.ScreenSaverPassword);
  EXPECT_EQ(read.PrinterSetup, written.PrinterSetup);
  // Written again, the text is the same.
  EXPECT_EQ(FormatConfigText(read, true), text);
}

TEST(ConfigText, DefaultsRoundTrip) {
  Settings written = Defaults();
  std::string text = FormatConfigText(written, true);
  Settings read = Defaults();
  read.ExpertMode = true;  // proves the file is applied
  ASSERT_TRUE(ParseConfigText(text, read, LoadStartUp));
  written.SavedFlagsLine = text.substr(0, 32);
  EXPECT_TRUE(read == written);
}

// One character of the flags line, read on its own.
struct FlagCase {
  // Counts from 1, as the positions in the other comments do; the test subtracts 1 to index the
  // string.
  int pos;
  char c;
  const char* what;
  bool expected;
};

bool FlagOf(const Settings& st, std::string_view what) {
  if (what == "ExpertMode") return st.ExpertMode;
  if (what == "FullHeightPanels") return st.FullHeightPanels;
  if (what == "AttrMode1") return st.AttrMode[1];
  if (what == "FullMode2") return st.FullMode[2];
  if (what == "OtherPanelVisible") return st.OtherPanelVisible;
  if (what == "StatusPanelShown") return st.StatusPanelShown;
  if (what == "ShowClock") return st.ShowClock;
  if (what == "Viewer1Swap") return st.Viewer1Swap;
  if (what == "AutoSavePanelStates") return st.AutoSavePanelStates;
  if (what == "ShowFunctionKeys") return st.ShowFunctionKeys;
  if (what == "MultiEditorSwap") return st.MultiEditorSwap;
  // A misspelt name has to fail here, or the false returned below would let a case that expects
  // false pass unnoticed.
  ADD_FAILURE() << what;
  return false;
}

// Each flag follows one of two rules for characters the writer does not make, and both are
// case-sensitive. At position 4 a 'f' is not 'F' and so reads as true; at position 26 a 't' is not
// 'T' and so reads as false. Swapping the rule for a position changes how blank or damaged
// characters are read.
TEST(ConfigText, FlagsLineTrueUnlessFAndTrueOnlyIfT) {
  const FlagCase cases[] = {
      // true unless "F"
      {4, ' ', "ExpertMode", true},
      {4, 'F', "ExpertMode", false},
      {4, 'f', "ExpertMode", true},
      {4, '\0', "ExpertMode", true},
      {9, 'x', "AttrMode1", true},
      {9, 'F', "AttrMode1", false},
      {13, ' ', "OtherPanelVisible", true},
      {13, 'F', "OtherPanelVisible", false},
      {24, '\xFF', "ShowClock", true},
      {31, 'F', "ShowFunctionKeys", false},
      // true only if "T"
      {26, ' ', "AutoSavePanelStates", false},
      {26, 'T', "AutoSavePanelStates", true},
      {26, 't', "AutoSavePanelStates", false},
      {6, 'T', "FullHeightPanels", true},
      {6, 'Y', "FullHeightPanels", false},
      {12, 'T', "FullMode2", true},
      {12, '1', "FullMode2", false},
      {19, ' ', "StatusPanelShown", false},
      {21, '\x01', "Viewer1Swap", false},
      {32, 'T', "MultiEditorSwap", true},
      {32, 'F', "MultiEditorSwap", false},
  };
  std::string base = BuildFlagsLine(Defaults(), true);
  for (const FlagCase& fc : cases) {
    std::string line = base;
    line[static_cast<size_t>(fc.pos - 1)] = fc.c;
    Settings st = Defaults();
    // A single line without a line end is a valid text, and a NUL inside it is an ordinary
    // character.
    ASSERT_TRUE(ParseConfigText(line, st, LoadStartUp));
    EXPECT_EQ(FlagOf(st, fc.what), fc.expected)
        << fc.what << " at " << fc.pos << " from code "
        << static_cast<int>(static_cast<unsigned char>(fc.c));
  }
}

TEST(ConfigText, FlagsLineLettersAndOutOfRangeValues) {
  std::string base = BuildFlagsLine(Defaults(), true);
  // Reads the default flags line with one character replaced. The settings start from the
  // defaults, so a rejected character shows up as the default value.
  auto read = [&](int pos, char c) {
    std::string line = base;
    line[static_cast<size_t>(pos - 1)] = c;
    Settings st = Defaults();
    ParseConfigText(line, st, LoadStartUp);
    return st;
  };
  EXPECT_EQ(read(2, 'D').SwapDrive, 'D');
  // Drive letters are accepted in lower case and stored in upper case, while the sort keys below
  // must be in upper case.
  EXPECT_EQ(read(2, 'e').SwapDrive, 'E');
  EXPECT_EQ(read(2, 'A').SwapDrive, 'C');  // not a work drive
  EXPECT_EQ(read(2, '\0').SwapDrive, 'C');
  EXPECT_EQ(read(3, '@').ColorMode, 0);
  EXPECT_EQ(read(3, 'A').ColorMode, 1);
  // 'C' stands for 3, one above the highest mode, and '?' lies just below '@'. Both leave the
  // default 2.
  EXPECT_EQ(read(3, 'C').ColorMode, 2);  // out of range: kept
  EXPECT_EQ(read(3, '?').ColorMode, 2);
  EXPECT_EQ(read(5, '@').ScreenSaverMinutes, 0);
  EXPECT_EQ(read(5, 'I').ScreenSaverMinutes, 9);
  EXPECT_EQ(read(5, 'J').ScreenSaverMinutes, 5);
  // 0xC9 is 'I' with the top bit set, so a reader that looked at only seven bits would wrongly
  // take it for 9.
  EXPECT_EQ(read(5, '\xC9').ScreenSaverMinutes, 5);
  EXPECT_EQ(read(7, 'D').SortKey[1], 'D');
  EXPECT_EQ(read(8, 'U').SortKey[2], 'U');
  EXPECT_EQ(read(7, 'Q').SortKey[1], 'F');
  EXPECT_EQ(read(7, 'd').SortKey[1], 'F');
  EXPECT_EQ(read(14, 'F').ActivePanel, 2);
  EXPECT_EQ(read(14, 'T').ActivePanel, 1);
  // Any character but 'F' selects panel 1, so a blank does not give the default panel 2.
  EXPECT_EQ(read(14, ' ').ActivePanel, 1);

  // A short line changes only what it holds.
  Settings st = Defaults();
  // The default is true and so is the reading of any character but 'F'. Only a value of false can
  // show that a position beyond the end of the line is left alone.
  st.ShowFunctionKeys = false;
  // The literal is split because D and B are hexadecimal digits and would be taken into the \x
  // escape.
  ParseConfigText(
      "\x01"
      "DBT",
      st, LoadStartUp);
  EXPECT_EQ(st.SwapDrive, 'D');
  EXPECT_TRUE(st.ExpertMode);
  EXPECT_EQ(st.ScreenSaverMinutes, 5);
  EXPECT_FALSE(st.ShowFunctionKeys);
  // The saved line keeps its short length and is not padded.
  EXPECT_EQ(st.SavedFlagsLine,
            "\x01"
            "DBT");
}

// The panel group is positions 6 to 14 and position 19 of the flags line. The other load modes
// must not disturb the panels of a running program, so they leave these fields as they are in
// memory.
TEST(ConfigText, PanelGroupIsAppliedOnlyAtStartUp) {
  Settings file = NonDefault();
  std::string text = FormatConfigText(file, true);

  Settings st = Defaults();
  ParseConfigText(text, st, LoadStartUp);
  EXPECT_TRUE(st.FullHeightPanels);
  EXPECT_EQ(st.SortKey[1], 'S');
  EXPECT_FALSE(st.OtherPanelVisible);
  EXPECT_EQ(st.ActivePanel, 1);
  EXPECT_FALSE(st.StatusPanelShown);

  for (int mode : {LoadAfterSetup, LoadAfterChild}) {
    Settings st2 = Defaults();
    ParseConfigText(text, st2, mode);
    EXPECT_FALSE(st2.FullHeightPanels) << mode;
    EXPECT_EQ(st2.SortKey[1], 'F') << mode;
    EXPECT_EQ(st2.SortKey[2], 'F') << mode;
    EXPECT_FALSE(st2.AttrMode[1] || st2.AttrMode[2] || st2.FullMode[1] || st2.FullMode[2]) << mode;
    EXPECT_TRUE(st2.OtherPanelVisible) << mode;
    EXPECT_EQ(st2.ActivePanel, 2) << mode;
    EXPECT_TRUE(st2.StatusPanelShown) << mode;
    // The line is stored even when its panel group is not applied, because a later save without
    // panel states copies the group from it.
    EXPECT_EQ(st2.SavedFlagsLine, text.substr(0, 32)) << mode;
  }
  Settings after1 = Defaults();
  ParseConfigText(text, after1, LoadAfterSetup);
  // The rest of the flags line does take effect in this mode.
  EXPECT_TRUE(after1.ExpertMode);
  EXPECT_EQ(after1.ColorMode, 1);
}

TEST(ConfigText, AfterChildOnlyTheTablesAreReadAgain) {
  Settings file = NonDefault();
  std::string text = FormatConfigText(file, true);
  Settings st = Defaults();
  st.ScreenSaverPassword = "mine";
  st.NetworkUserName = "ME";
  // In this mode the flags, commands, user name, colours and password stay as they are in memory,
  // even where the file differs. The lines must still be counted, since the tables read again lie
  // between and after the skipped ones.
  ParseConfigText(text, st, LoadAfterChild);
  // Kept as in memory.
  EXPECT_EQ(st.ColorAssociations, Defaults().ColorAssociations);
  EXPECT_EQ(st.ScreenSaverPassword, "mine");
  EXPECT_EQ(st.NetworkUserName, "ME");
  EXPECT_FALSE(st.ExpertMode);
  EXPECT_EQ(st.ColorMode, 2);
  EXPECT_EQ(st.Viewer1Command, "qxv");
  // Read again.
  EXPECT_EQ(st.ProgramAssociations, file.ProgramAssociations);
  EXPECT_EQ(st.HotkeyCommands, file.HotkeyCommands);
  EXPECT_EQ(st.DriveColors, file.DriveColors);
  EXPECT_EQ(st.FilterSets, file.FilterSets);
  EXPECT_EQ(st.MultiEditorCommand, file.MultiEditorCommand);
  EXPECT_EQ(st.IgnoredDirectories, file.IgnoredDirectories);
  EXPECT_EQ(st.QuickDirectories, file.QuickDirectories);
  // The stamp is taken from the file along with the tables.
  EXPECT_EQ(st.LastLogStamp, file.LastLogStamp);
}

TEST(ConfigText, SavingWithoutPanelStatesKeepsTheSavedGroup) {
  // Nothing saved before: the group's defaults, whatever the panels are.
  Settings st = NonDefault();
  st.SavedFlagsLine.clear();
  std::string line = BuildFlagsLine(st, false);
  // The panels in memory have the opposite settings, so this string can only come from the fixed
  // defaults: both sort keys F, the other panel visible (T), and panel 2 active (F).
  EXPECT_EQ(line.substr(5, 9), "FFFFFFFTF");  // positions 6 to 14
  EXPECT_EQ(line[18], 'T');                   // position 19
  EXPECT_EQ(line[3], 'T');                    // ExpertMode from the settings

  // A saved line keeps its group, even characters the writer never makes.
  st.SavedFlagsLine =
      "\x01"
      "CBFE"
      "TDA xyFT?"
      "ZZZZ"
      "Q"
      "ZZZZZZZZZZZZZ";
  line = BuildFlagsLine(st, false);
  // The group is copied unchecked from the saved line. The Z characters around it must not appear
  // in the result, since those positions are built from the settings.
  EXPECT_EQ(line.substr(5, 9), "TDA xyFT?");
  EXPECT_EQ(line[18], 'Q');
  EXPECT_EQ(line.substr(0, 5),
            "\x01"
            "EAT"
            "I");

  // A short saved line gets the group's defaults where it has none.
  st.SavedFlagsLine =
      "\x01"
      "CBF"
      "ETS";
  line = BuildFlagsLine(st, false);
  EXPECT_EQ(line.size(), 32u);
  // The saved line has 7 characters, so positions 6 and 7 come from it as "TS" and the defaults
  // take over from position 8.
  EXPECT_EQ(line.substr(5, 9), "TSFFFFFTF");
  EXPECT_EQ(line[18], 'T');
}

TEST(ConfigText, ColourLinesHotkeysAndFilters) {
  std::string text = FormatConfigText(Defaults(), true);
  std::vector<std::string> lines = SplitCrLf(text);
  lines[70] = "TXT";            // no colour letter: colour 0
  lines[71] = "DOCZ";           // colour 26: keeps the previous colour (5), takes the extension
  lines[72] = "BA";             // short: extension "BA", colour 0
  lines[73] = "PRGL0";          // five characters: colour 0
  lines[136] = "DOCTXT   WRI";  // set 1 slot 3 blank: keeps "WPS"
  lines[119] = "T";             // hotkey 1 with only its flag
  lines[120] = "F ab   x  cd  ";
  lines[135] = "";  // drive colours keep theirs
  Settings st = Defaults();
  // Each changed line is read over the defaults, so a kept value below is the default of that same
  // entry.
  ParseConfigText(JoinCrLf(lines, lines.size()), st, LoadStartUp);
  EXPECT_EQ(st.ColorAssociations[0], (ColorAssociation{"TXT", 0}));
  EXPECT_EQ(st.ColorAssociations[1], (ColorAssociation{"DOC", 5}));
  EXPECT_EQ(st.ColorAssociations[2], (ColorAssociation{"BA", 0}));
  // 'L' would be colour 12 in a line of four characters, but a line of another length gives colour
  // 0.
  EXPECT_EQ(st.ColorAssociations[3], (ColorAssociation{"PRG", 0}));
  EXPECT_EQ(st.FilterSets[0][2], "WPS");
  EXPECT_EQ(st.FilterSets[0][3], "WRI");
  // A blank label and command do replace the defaults here, unlike a blank filter slot.
  EXPECT_EQ(st.HotkeyCommands[0], (HotkeyCommand{"", "", true}));
  // The label is the 6 characters " ab   ". Spaces around label and command are dropped, while
  // those inside the command stay.
  EXPECT_EQ(st.HotkeyCommands[1], (HotkeyCommand{"ab", "x  cd", false}));
  EXPECT_EQ(st.DriveColors[0], 7);
  EXPECT_EQ(st.DriveColors[2], 0);
}

TEST(ConfigText, ShortAssociationLinesTakeMissingFlagsAsTrue) {
  std::vector<std::string> lines = SplitCrLf(FormatConfigText(Defaults(), true));
  // Each association has a line for extension and flags, then one for the command. The flags stand
  // at positions 4 and 5, so this line ends before both, and "ABCF" below holds only Swap.
  lines[6] = " C";
  lines[7] = "cmd";
  lines[8] = "ABCF";
  Settings st = Defaults();
  ParseConfigText(JoinCrLf(lines, lines.size()), st, LoadStartUp);
  EXPECT_EQ(st.ProgramAssociations[0], (ProgramAssociation{"C", "cmd", true, true}));
  EXPECT_EQ(st.ProgramAssociations[1].Extension, "ABC");
  EXPECT_FALSE(st.ProgramAssociations[1].Swap);
  EXPECT_TRUE(st.ProgramAssociations[1].OnView);
}

TEST(ConfigText, EmptyFirstLineReadsNothing) {
  Settings st = Defaults();
  EXPECT_FALSE(ParseConfigText("", st, LoadStartUp));
  EXPECT_FALSE(ParseConfigText("\r\nxxx\r\nyyy\r\n", st, LoadStartUp));
  // 0x1A ends the text wherever it stands, so the first line is empty although valid flags follow.
  EXPECT_FALSE(
      ParseConfigText("\x1A"
                      "\x01"
                      "DBT",
                      st, LoadStartUp));
  // The comparison includes SavedFlagsLine, which must stay untouched as well.
  EXPECT_TRUE(st == Defaults());
}

TEST(ConfigText, TruncatedFileKeepsTheRestAsItWas) {
  Settings file = NonDefault();
  std::vector<std::string> lines = SplitCrLf(FormatConfigText(file, true));
  Settings defaults = Defaults();
  // Cuts the file after each of its lines in turn. Each threshold below is the file line that
  // holds the value, so moving a line in the format means changing it here.
  for (size_t n = 1; n <= lines.size(); ++n) {
    for (bool finalLineEnd : {true, false}) {
      std::string text = JoinCrLf(lines, n);
      // Drops the last CR LF; the final line must count even without one.
      if (!finalLineEnd) text.resize(text.size() - 2);
      Settings st = Defaults();
      ASSERT_TRUE(ParseConfigText(text, st, LoadStartUp));
      // A line that is present is read; one that is missing keeps the default.
      EXPECT_EQ(st.NetworkUserName, n >= 6 ? file.NetworkUserName : defaults.NetworkUserName) << n;
      EXPECT_EQ(st.ProgramAssociations[31].Command, n >= 70
                                                        ? file.ProgramAssociations[31].Command
                                                        : defaults.ProgramAssociations[31].Command)
          << n;
      EXPECT_EQ(st.ColorAssociations[47],
                n >= 118 ? file.ColorAssociations[47] : defaults.ColorAssociations[47])
          << n;
      EXPECT_EQ(st.ScreenSaverPassword, n >= 119 ? file.ScreenSaverPassword : "") << n;
      EXPECT_EQ(st.LastLogStamp, n >= 135 ? file.LastLogStamp : 0) << n;
      EXPECT_EQ(st.DriveColors, n >= 136 ? file.DriveColors : defaults.DriveColors) << n;
      EXPECT_EQ(st.MultiEditorCommand,
                n >= 144 ? file.MultiEditorCommand : defaults.MultiEditorCommand)
          << n;
      EXPECT_EQ(st.QuickDirectories[0], n >= 155 ? file.QuickDirectories[0] : "") << n;
      EXPECT_EQ(st.QuickDirectories[25], n >= 180 ? file.QuickDirectories[25] : "") << n;
    }
  }
}

TEST(ConfigText, AStampThatIsNotANumberEndsTheReading) {
  Settings file = NonDefault();
  for (const char* bad : {"12x", "", "   ", "99999999999", "- 5", "0x10"}) {
    std::vector<std::string> lines = SplitCrLf(FormatConfigText(file, true));
    lines[134] = bad;
    Settings st = Defaults();
    ParseConfigText(JoinCrLf(lines, lines.size()), st, LoadStartUp);
    EXPECT_EQ(st.HotkeyCommands, file.HotkeyCommands) << bad;  // before the stamp: read
    EXPECT_EQ(st.LastLogStamp, 0) << bad;
    EXPECT_EQ(st.DriveColors, Defaults().DriveColors) << bad;  // after it: kept
    EXPECT_EQ(st.QuickDirectories[0], "") << bad;
  }
  // Spaces around the number and a leading plus sign are allowed, and the lowest 32-bit value is
  // still in range.
  for (auto [text, value] : {std::pair{" 42 ", 42}, {"+7", 7}, {"-2147483648", INT32_MIN}}) {
    std::vector<std::string> lines = SplitCrLf(FormatConfigText(file, true));
    lines[134] = text;
    Settings st = Defaults();
    ParseConfigText(JoinCrLf(lines, lines.size()), st, LoadStartUp);
    EXPECT_EQ(st.LastLogStamp, value) << text;
    EXPECT_EQ(st.QuickDirectories[0], file.QuickDirectories[0]) << text;
  }
}

TEST(ConfigText, LineEndsOfOtherKinds) {
  Settings file = NonDefault();
  std::string crlf = FormatConfigText(file, true);
  std::string lf, cr;
  for (size_t i = 0; i < crlf.size(); ++i) {
    // The text has no CR or LF within a value, so dropping each CR and translating each LF changes
    // just the line ends.
    if (crlf[i] == '\r') continue;
    lf += crlf[i];
    cr += crlf[i] == '\n' ? '\r' : crlf[i];
  }
  // The 0x1A follows the last line end, so it ends the text without adding a line.
  for (const std::string& text : {lf, cr, crlf + "\x1A"}) {
    Settings st = Defaults();
    ParseConfigText(text, st, LoadStartUp);
    file.SavedFlagsLine = crlf.substr(0, 32);
    EXPECT_TRUE(st == file);
  }
}

// Every value stays in its range and every string within its field.
void ExpectInRange(const Settings& st) {
  EXPECT_TRUE(st.SwapDrive >= 'C' && st.SwapDrive <= 'Z');
  EXPECT_TRUE(st.ColorMode >= 0 && st.ColorMode <= 2);
  EXPECT_TRUE(st.ScreenSaverMinutes >= 0 && st.ScreenSaverMinutes <= 9);
  EXPECT_TRUE(st.ActivePanel == 1 || st.ActivePanel == 2);
  // These are the six sort letters the reader accepts; another letter in the file leaves the old
  // key.
  for (int side : {1, 2})
    EXPECT_NE(std::string_view("ADEFSU").find(st.SortKey[side]), std::string_view::npos);
  EXPECT_LE(st.SavedFlagsLine.size(), 32u);
  EXPECT_LE(st.PrinterSetup.size(), 19u);
  EXPECT_LE(st.Viewer1Command.size(), 80u);
  EXPECT_LE(st.NetworkUserName.size(), 8u);
  // The limit is that of the settings field, far below the 94 characters the scramble itself can
  // handle.
  EXPECT_LE(st.ScreenSaverPassword.size(), 8u);
  for (const auto& a : st.ProgramAssociations) {
    EXPECT_LE(a.Extension.size(), 3u);
    EXPECT_LE(a.Command.size(), 64u);
  }
  for (const auto& c : st.ColorAssociations) {
    EXPECT_LE(c.Extension.size(), 3u);
    // Extension colours go up to 12, but the drive colours below only up to 7.
    EXPECT_TRUE(c.Color >= 0 && c.Color <= 12);
  }
  for (const auto& h : st.HotkeyCommands) {
    EXPECT_LE(h.Text.size(), 6u);
    EXPECT_LE(h.Command.size(), 64u);
  }
  for (const auto& d : st.IgnoredDirectories) EXPECT_LE(d.size(), 26u);
  for (uint8_t c : st.DriveColors) EXPECT_LE(c, 7);
  for (const auto& set : st.FilterSets)
    for (const auto& slot : set) EXPECT_LE(slot.size(), 3u);
  EXPECT_LE(st.MultiEditorCommand.size(), 80u);
  for (const auto& q : st.QuickDirectories) EXPECT_LE(q.size(), 66u);
}

TEST(ConfigText, VeryLongLinesAreCutToTheirFields) {
  // 20 lines more than the format has, to show that the surplus is ignored.
  std::vector<std::string> lines(200);
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = std::string(20000, static_cast<char>('A' + i % 26));
  // A line of letters here would end the reading, and the lines after it would go untested.
  lines[134] = "17";
  Settings st = Defaults();
  ParseConfigText(JoinCrLf(lines, lines.size()), st, LoadStartUp);
  ExpectInRange(st);
  EXPECT_EQ(st.PrinterSetup, std::string(19, 'B'));
  EXPECT_EQ(st.NetworkUserName, std::string(8, 'F'));
  EXPECT_EQ(st.ProgramAssociations[0].Command, std::string(64, 'H'));
  EXPECT_EQ(st.HotkeyCommands[0].Text, std::string(6, 'P'));
  EXPECT_EQ(st.LastLogStamp, 17);
  EXPECT_EQ(st.QuickDirectories[25], std::string(66, 'X'));  // line 180
}

TEST(ConfigText, BinaryInputStaysInRange) {
  // A fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    size_t size = rng() % 6000;
    std::string text(size, '\0');
    for (char& c : text) {
      unsigned r = rng() % 100;
      // Plenty of line ends, so that every section is reached.
      c = r < 8 ? '\n' : r < 11 ? '\r' : static_cast<char>(rng() % 256);
      // 0x1A ends the text, so seven in eight are replaced to keep most texts from stopping early.
      if (c == '\x1A' && rng() % 8) c = 'x';
    }
    // The same text is tried in each mode, because each one skips different lines.
    for (int mode : {LoadStartUp, LoadAfterSetup, LoadAfterChild}) {
      Settings st = Defaults();
      ParseConfigText(text, st, mode);
      ExpectInRange(st);
    }
  }
}

TEST(ConfigText, ValuesThatWouldBreakTheirLineAreWrittenAsSpaces) {
  Settings st = Defaults();
  st.PrinterSetup =
      "\x1B"
      "E\r\n\x1A";
  st.QuickDirectories[0] = "C:\\A\nB";
  std::string text = FormatConfigText(st, true);
  // A CR or LF written as it is would add lines and shift the values after it.
  EXPECT_EQ(SplitCrLf(text).size(), 180u);
  Settings back = Defaults();
  ParseConfigText(text, back, LoadStartUp);
  // Each of the three characters becomes one space, which keeps the length. The escape character
  // stays, and the reader does not trim this field.
  EXPECT_EQ(back.PrinterSetup,
            "\x1B"
            "E   ");
  EXPECT_EQ(back.QuickDirectories[0], "C:\\A B");
  // Had the LF been written, "B" would have landed here.
  EXPECT_EQ(back.QuickDirectories[1], "");
}

}  // namespace
}  // namespace pellmar::config
