// The configuration file: defaults, the text reader and writer, and the file wrappers.
//
// Reading follows the file's fixed line order. Once the text has ended every later
// value keeps what it had, so a short or truncated file leaves the defaults (or the
// settings in memory) for everything it does not hold. Flag letters, colour letters and
// drive colour letters outside their ranges leave the value as it was.
#include "config/config_file.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

#include "config/color_sets.hpp"
#include "config/network_setup.hpp"
#include "config/scramble.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"

namespace pellmar::config {

namespace {

// ---------------------------------------------------------------- text helpers

using platform::DosLower;
using ui::Trim;

std::string Cut(std::string_view s, size_t n) {
  return std::string(s.substr(0, std::min(n, s.size())));
}

std::string Pad(std::string_view s, size_t n) {
  std::string out = Cut(s, n);
  out.resize(n, ' ');
  return out;
}

// Piece of s from position pos (0-based), at most n characters; empty past the end.
std::string_view Piece(std::string_view s, size_t pos, size_t n) {
  if (pos >= s.size()) return {};
  return s.substr(pos, n);
}

// Reads a text line by line the way a DOS text file is read: a line ends at CR LF, LF
// or CR; Ctrl+Z ends the file; a line longer than the wanted length is cut and the rest
// of it skipped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text.substr(0, text.find('\x1A'))) {}
  bool Eof() const { return pos_ >= text_.size(); }
  std::string Read(size_t maxLength) {
    if (Eof()) return {};
    size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size()) {
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    return Cut(line, maxLength);
  }
  void Skip(int lines) {
    for (int i = 0; i < lines && !Eof(); ++i) Read(0);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool ParseInt32(std::string_view text, int32_t& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (*b == '+' && t.size() > 1 && t[1] != '-') ++b;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || ptr != e || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// ---------------------------------------------------------------- the flags line

enum class BoolRule { UnlessF, OnlyT };

struct FlagBool {
  int Pos;  // 1-based position in the flags line
  bool Settings::*Field;
  BoolRule Rule;
  bool PanelGroup;
};

// Boolean fields held by the Settings record itself.
constexpr FlagBool kFlagBools[] = {
    {4, &Settings::ExpertMode, BoolRule::UnlessF, false},
    {6, &Settings::FullHeightPanels, BoolRule::OnlyT, true},
    {13, &Settings::OtherPanelVisible, BoolRule::UnlessF, true},
    {15, &Settings::InternalEditorOnF4, BoolRule::UnlessF, false},
    {16, &Settings::ShowVolumeLabels, BoolRule::UnlessF, false},
    {17, &Settings::SwapToEms, BoolRule::UnlessF, false},
    {18, &Settings::ShowFileColors, BoolRule::UnlessF, false},
    {19, &Settings::StatusPanelShown, BoolRule::OnlyT, true},
    {20, &Settings::SwapToXms, BoolRule::UnlessF, false},
    {21, &Settings::Viewer1Swap, BoolRule::OnlyT, false},
    {22, &Settings::Viewer2Swap, BoolRule::OnlyT, false},
    {23, &Settings::EditorSwap, BoolRule::OnlyT, false},
    {24, &Settings::ShowClock, BoolRule::UnlessF, false},
    {25, &Settings::PrivateMenus, BoolRule::UnlessF, false},
    {26, &Settings::AutoSavePanelStates, BoolRule::OnlyT, false},
    {27, &Settings::LogNotifications, BoolRule::UnlessF, false},
    {28, &Settings::UtilsIntegrated, BoolRule::UnlessF, false},
    {29, &Settings::LineCursor, BoolRule::UnlessF, false},
    {30, &Settings::LowerCaseNames, BoolRule::UnlessF, false},
    {31, &Settings::ShowFunctionKeys, BoolRule::UnlessF, false},
    {32, &Settings::MultiEditorSwap, BoolRule::OnlyT, false},
};

bool FlagValue(char c, BoolRule rule) { return rule == BoolRule::UnlessF ? c != 'F' : c == 'T'; }
char FlagLetter(bool b) { return b ? 'T' : 'F'; }

bool IsSortKey(char c) {
  return c == 'A' || c == 'D' || c == 'E' || c == 'F' || c == 'S' || c == 'U';
}

// The panel-state group as written when nothing better is known.
char PanelGroupDefault(int pos) {
  if (pos >= 6 && pos <= 12) return 'F';
  if (pos == 13 || pos == 19) return 'T';
  if (pos == 14) return 'F';
  return ' ';
}

void ApplyFlags(std::string_view line, Settings& st, bool withPanelGroup) {
  auto has = [&](int pos) { return static_cast<size_t>(pos) <= line.size(); };
  auto at = [&](int pos) { return line[static_cast<size_t>(pos - 1)]; };

  if (has(2)) {
    char d = static_cast<char>(platform::DosUpper(static_cast<unsigned char>(at(2))));
    if (d >= 'C' && d <= 'Z') st.SwapDrive = d;
  }
  if (has(3)) {
    int v = static_cast<unsigned char>(at(3)) - 64;
    if (v >= 0 && v <= 2) st.ColorMode = v;
  }
  if (has(5)) {
    int v = static_cast<unsigned char>(at(5)) - 64;
    if (v >= 0 && v <= 9) st.ScreenSaverMinutes = v;
  }
  for (const FlagBool& f : kFlagBools) {
    if (!has(f.Pos) || (f.PanelGroup && !withPanelGroup)) continue;
    st.*f.Field = FlagValue(at(f.Pos), f.Rule);
  }
  if (!withPanelGroup) return;
  for (int side = 1; side <= 2; ++side) {
    if (has(6 + side) && IsSortKey(at(6 + side))) st.SortKey[side] = at(6 + side);
    if (has(8 + side)) st.AttrMode[side] = FlagValue(at(8 + side), BoolRule::UnlessF);
    if (has(10 + side)) st.FullMode[side] = FlagValue(at(10 + side), BoolRule::OnlyT);
  }
  if (has(14)) st.ActivePanel = at(14) == 'F' ? 2 : 1;
}

// ---------------------------------------------------------------- default tables

// Filter set defaults: one string of 3-character extensions and the start of each set.
constexpr std::string_view kFilterDefaults =
    "DOCTXTWPSWRISAMWS7DBFDB RBFRXDDTFWDBWK*WR1WQ1XLSVPPLCDPICPCXTIFGIFBMPWMFICOCLPDRWGRFWPG"
    "WPBZIPLZHARJPAKARCZOO";
constexpr int kFilterStarts[8] = {1, 19, 37, 55, 91, 109, 109, 109};

void SetDefaultFilterSets(Settings& st) {
  for (int k = 0; k < 7; ++k) {
    auto& set = st.FilterSets[static_cast<size_t>(k)];
    set.fill({});
    size_t slot = 0;
    for (int p = kFilterStarts[k]; p < kFilterStarts[k + 1] && slot < set.size(); p += 3)
      set[slot++] = Trim(kFilterDefaults.substr(static_cast<size_t>(p - 1), 3));
  }
}

void SetColorRule(Settings& st, int entry, const char* ext, int color) {
  st.ColorAssociations[static_cast<size_t>(entry - 1)] = {ext, color};
}

// Sanitises a value for one line of the file: a line end or Ctrl+Z inside it would
// shift every later line, so those become spaces.
std::string LineSafe(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
  return s;
}

}  // namespace

// ---------------------------------------------------------------- defaults

int ColorModeOfVideoMode(int videoMode) {
  if (videoMode == 7) return 0;
  if (videoMode == 2) return 1;
  return 2;
}

void ApplyTableDefaults(Settings& st, std::string_view baseName, int mode) {
  for (auto& a : st.ProgramAssociations) a = ProgramAssociation{"", "", true, true};
  for (auto& h : st.HotkeyCommands) h = HotkeyCommand{"", "", true};
  std::string base(baseName);
  std::string lower = DosLower(baseName);

  if (mode != LoadAfterChild) {
    SetColorRule(st, 1, "COM", 5);
    SetColorRule(st, 2, "EXE", 5);
    SetColorRule(st, 3, "BAT", 4);
    SetColorRule(st, 13, "TXT", 6);
    SetColorRule(st, 14, "DOC", 6);
    SetColorRule(st, 15, "INI", 6);
    SetColorRule(st, 16, "", 6);
    SetColorRule(st, 29, "ARC", 12);
    SetColorRule(st, 30, "ZOO", 12);
    st.Viewer1Command = "qxv";
    st.Viewer2Command = "{Internal}";
    st.EditorCommand = "qxe";
    st.MultiEditorCommand = "qxe /n";
    st.Viewer1Swap = st.Viewer2Swap = st.EditorSwap = st.MultiEditorSwap = true;
  }
  const char* archives[4] = {"ZIP", "LZH", "ARJ", "PAK"};
  for (int i = 0; i < 4; ++i) {
    st.ProgramAssociations[static_cast<size_t>(i)] = {archives[i], lower + "z", true, true};
    if (mode != LoadAfterChild) SetColorRule(st, 25 + i, archives[i], 12);
  }
  st.ProgramAssociations[8] = {"ZIP", "pkzip -vbmn", true, false};

  const HotkeyCommand hotkeys[10] = {
      {"Help", "help?", false},
      {"Set", "set |more", false},
      {base + "View", lower + "v?", true},
      {base + "Edit", lower + "e?", true},
      {"C.SYS", "+c:\\config.sys", false},
      {"A.BAT", "+c:\\autoexec.bat", false},
      {base + "Find", lower + "f?", true},
      {"Mem", "mem /c |more", true},
      {"ChkDsk", "chkdsk?", true},
      {"Cls", "cls", false},
  };
  for (size_t i = 0; i < 10; ++i) {
    st.HotkeyCommands[i] = hotkeys[i];
    st.HotkeyCommands[i].Text = Cut(hotkeys[i].Text, 6);
  }
  st.IgnoredDirectories[0] = "\\MAIL";
}

void SetDefaultSettings(Settings& st, std::string_view baseName, int colorMode) {
  st = Settings{};
  st.ColorMode = ClampColorMode(colorMode);
  SetDefaultFilterSets(st);
  st.DriveColors.fill(0);
  st.DriveColors[0] = st.DriveColors[1] = 7;
  ApplyTableDefaults(st, baseName, LoadStartUp);
}

// ---------------------------------------------------------------- reading

bool ParseConfigText(std::string_view text, Settings& st, int mode) {
  LineReader r(text);
  std::string flags = r.Read(FlagsLineLength);
  if (flags.empty()) return false;
  st.SavedFlagsLine = flags;
  if (mode != LoadAfterChild) ApplyFlags(flags, st, mode == LoadStartUp);

  // Lines 2 to 6.
  if (mode == LoadAfterChild) {
    r.Skip(5);
  } else {
    std::string* fields[5] = {&st.PrinterSetup, &st.Viewer1Command, &st.Viewer2Command,
                              &st.EditorCommand, &st.NetworkUserName};
    const size_t widths[5] = {19, 80, 80, 80, 8};
    for (int i = 0; i < 5 && !r.Eof(); ++i) *fields[i] = r.Read(widths[i]);
  }

  // Program associations: a line of extension and two flags, then the command.
  for (auto& a : st.ProgramAssociations) {
    if (r.Eof()) break;
    std::string line = r.Read(5);
    a.Extension = Trim(Piece(line, 0, 3));
    a.Swap = !(line.size() >= 4 && line[3] == 'F');
    a.OnView = !(line.size() >= 5 && line[4] == 'F');
    if (!r.Eof()) a.Command = r.Read(64);
  }

  // Extension colours and the password.
  if (mode == LoadAfterChild) {
    r.Skip(49);
  } else {
    for (auto& c : st.ColorAssociations) {
      if (r.Eof()) break;
      std::string line = r.Read(32);
      c.Extension = Trim(Piece(line, 0, 3));
      int value = line.size() == 4 ? static_cast<unsigned char>(line[3]) - 64 : 0;
      if (value >= 0 && value <= 12) c.Color = value;
    }
    if (!r.Eof()) st.ScreenSaverPassword = ScrambleText(r.Read(8), false);
  }

  // Hotkeys: swap flag, six characters of label, the command.
  for (auto& h : st.HotkeyCommands) {
    if (r.Eof()) break;
    std::string line = r.Read(71);
    h.Swap = !(!line.empty() && line[0] == 'F');
    h.Text = Trim(Piece(line, 1, 6));
    h.Command = Trim(Piece(line, 7, 64));
  }

  for (size_t i = 0; i < 5 && !r.Eof(); ++i) st.IgnoredDirectories[i] = r.Read(26);

  // A stamp that is not a number ends the reading.
  if (!r.Eof()) {
    int32_t stamp = 0;
    if (!ParseInt32(r.Read(SIZE_MAX), stamp)) return true;
    st.LastLogStamp = stamp;
  }

  if (!r.Eof()) {
    std::string line = r.Read(26);
    for (size_t d = 0; d < line.size(); ++d) {
      int value = static_cast<unsigned char>(line[d]) - 64;
      if (value >= 0 && value <= 7) st.DriveColors[d] = static_cast<uint8_t>(value);
    }
  }

  // Filter sets: a blank field keeps the slot's pattern.
  for (auto& set : st.FilterSets) {
    if (r.Eof()) break;
    std::string line = Pad(r.Read(80), 48);
    for (size_t j = 0; j < set.size(); ++j) {
      std::string piece = Trim(Piece(line, 3 * j, 3));
      if (!piece.empty()) set[j] = piece;
    }
  }

  if (!r.Eof()) st.MultiEditorCommand = r.Read(80);
  for (size_t i = 5; i < 10 && !r.Eof(); ++i) st.IgnoredDirectories[i] = r.Read(26);
  r.Skip(5);
  for (auto& q : st.QuickDirectories) {
    if (r.Eof()) break;
    q = r.Read(66);
  }
  return true;
}

// ---------------------------------------------------------------- writing

std::string BuildFlagsLine(const Settings& st, bool withPanelStates) {
  std::string line = Cut(st.SavedFlagsLine, FlagsLineLength);
  for (int pos = static_cast<int>(line.size()) + 1; pos <= FlagsLineLength; ++pos)
    line += PanelGroupDefault(pos);
  auto put = [&](int pos, char c) { line[static_cast<size_t>(pos - 1)] = c; };

  put(1, '\x01');
  char drive = static_cast<char>(platform::DosUpper(static_cast<unsigned char>(st.SwapDrive)));
  put(2, drive >= 'A' && drive <= 'Z' ? drive : 'C');
  put(3, static_cast<char>(64 + ClampColorMode(st.ColorMode)));
  put(5, static_cast<char>(64 + std::clamp(st.ScreenSaverMinutes, 0, 9)));
  for (const FlagBool& f : kFlagBools)
    if (!f.PanelGroup || withPanelStates) put(f.Pos, FlagLetter(st.*f.Field));
  if (withPanelStates) {
    for (int side = 1; side <= 2; ++side) {
      put(6 + side, IsSortKey(st.SortKey[side]) ? st.SortKey[side] : 'F');
      put(8 + side, FlagLetter(st.AttrMode[side]));
      put(10 + side, FlagLetter(st.FullMode[side]));
    }
    put(14, FlagLetter(st.ActivePanel == 1));
  }
  return line;
}

std::string FormatConfigText(const Settings& st, bool withPanelStates) {
  std::string out;
  out.reserve(8192);
  auto line = [&](std::string s) {
    out += LineSafe(std::move(s));
    out += "\r\n";
  };

  line(BuildFlagsLine(st, withPanelStates));
  line(Cut(st.PrinterSetup, 19));
  line(Cut(st.Viewer1Command, 80));
  line(Cut(st.Viewer2Command, 80));
  line(Cut(st.EditorCommand, 80));
  line(Cut(st.NetworkUserName, 8));
  for (const auto& a : st.ProgramAssociations) {
    line(Pad(a.Extension, 3) + FlagLetter(a.Swap) + FlagLetter(a.OnView));
    line(Cut(a.Command, 64));
  }
  for (const auto& c : st.ColorAssociations)
    line(Pad(c.Extension, 3) + static_cast<char>(64 + std::clamp(c.Color, 0, 12)));
  line(ScrambleText(Cut(st.ScreenSaverPassword, 8), true));
  for (const auto& h : st.HotkeyCommands)
    line(FlagLetter(h.Swap) + Pad(h.Text, 6) + Cut(h.Command, 64));
  for (size_t i = 0; i < 5; ++i) line(Cut(st.IgnoredDirectories[i], 26));
  line(std::to_string(st.LastLogStamp));
  std::string drives;
  for (uint8_t c : st.DriveColors) drives += static_cast<char>(64 + std::min<int>(c, 7));
  line(drives);
  for (const auto& set : st.FilterSets) {
    std::string s;
    for (const auto& slot : set) s += Pad(slot, 3);
    line(s);
  }
  line(Cut(st.MultiEditorCommand, 80));
  for (size_t i = 5; i < 10; ++i) line(Cut(st.IgnoredDirectories[i], 26));
  for (int i = 0; i < 5; ++i) line("dummy");
  for (const auto& q : st.QuickDirectories) line(Cut(q, 66));
  return out;
}

// ---------------------------------------------------------------- the files

namespace {

bool FileExists(Session& s, const std::string& path) {
  platform::SearchRec rec;
  return s.dos.FindFirst(path,
                         platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem |
                             platform::AttrArchive,
                         rec) == platform::DosOk;
}

// The whole text of a file (at most MaxConfigFileBytes); the DOS error of opening it.
int ReadTextFile(Session& s, const std::string& path, std::string& text) {
  text.clear();
  int handle = -1;
  int err =
      s.dos.Open(path, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), handle);
  if (err != platform::DosOk) return err;
  char buffer[16384];
  while (text.size() < MaxConfigFileBytes) {
    size_t done = 0;
    size_t want = std::min(sizeof buffer, MaxConfigFileBytes - text.size());
    if (s.dos.Read(handle, buffer, want, done) != platform::DosOk || done == 0) break;
    text.append(buffer, done);
  }
  (void)s.dos.Close(handle);  // read only: the text is complete
  return platform::DosOk;
}

// Copies the installation's file to a new user's own: the bytes are written to the side
// and take the name once complete, so that no cut-off copy is ever read as the user's,
// and a file that appeared meanwhile is never replaced. The copy is a plain file whatever
// the original's attributes, so that it can be saved.
bool InstallCopy(Session& s, const std::string& from, const std::string& to) {
  int in = -1, out = -1;
  if (s.dos.Open(from, static_cast<uint8_t>(platform::OpenRead | s.prog.ReadShareMode), in) !=
      platform::DosOk)
    return false;
  bool ok = s.dos.CreateSide(to, {.Replace = false, .Sync = true}, out) == platform::DosOk;
  char buffer[16384];
  while (ok) {
    size_t got = 0, put = 0;
    if (s.dos.Read(in, buffer, sizeof buffer, got) != platform::DosOk) ok = false;
    if (!ok || got == 0) break;
    if (s.dos.Write(out, buffer, got, put) != platform::DosOk || put != got) ok = false;
  }
  (void)s.dos.Close(in);  // read only
  if (out < 0) return false;
  if (!ok) {
    (void)s.dos.AbandonSide(out);  // the user starts from the defaults
    return false;
  }
  return s.dos.CommitSide(out, platform::AttrArchive) == platform::DosOk;
}

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

}  // namespace

void CapturePanelStates(const Session& s, Settings& st) {
  for (size_t side = 1; side <= 2; ++side) {
    st.SortKey[side] = s.panel[side].SortKey;
    st.AttrMode[side] = s.panel[side].AttrMode;
    st.FullMode[side] = s.panel[side].FullMode;
  }
  int active = s.prog.ActivePanel == 1 ? 1 : 2;
  st.ActivePanel = active;
  st.OtherPanelVisible = s.panel[static_cast<size_t>(3 - active)].Visible;
  st.StatusPanelShown = s.panels.StatusMode;
}

void ApplyPanelStates(Session& s, const Settings& st) {
  for (size_t side = 1; side <= 2; ++side) {
    s.panel[side].SortKey = st.SortKey[side];
    s.panel[side].AttrMode = st.AttrMode[side];
    s.panel[side].FullMode = st.FullMode[side];
  }
  s.prog.ActivePanel = st.ActivePanel == 1 ? 1 : 2;
  s.prog.OtherPanel = 3 - s.prog.ActivePanel;
  s.panels.StatusMode = st.StatusPanelShown;
}

int LoadSettings(Session& s, int mode) {
  const std::string& base = s.prog.BaseName;
  if (mode == LoadStartUp) {
    SetDefaultSettings(s.settings, base, s.screen.Video.ColorMode);
  } else if (mode == LoadAfterSetup) {
    // Everything but the panel states returns to what a fresh start would give.
    Settings fresh;
    SetDefaultSettings(fresh, base, ColorModeOfVideoMode(s.screen.Video.VideoMode));
    const Settings& old = s.settings;
    fresh.FullHeightPanels = old.FullHeightPanels;
    for (int side = 1; side <= 2; ++side) {
      fresh.SortKey[side] = old.SortKey[side];
      fresh.AttrMode[side] = old.AttrMode[side];
      fresh.FullMode[side] = old.FullMode[side];
    }
    fresh.OtherPanelVisible = old.OtherPanelVisible;
    fresh.ActivePanel = old.ActivePanel;
    fresh.StatusPanelShown = old.StatusPanelShown;
    fresh.SavedFlagsLine = old.SavedFlagsLine;
    fresh.FullWidth = old.FullWidth;
    fresh.BriefWidth = old.BriefWidth;
    s.settings = std::move(fresh);
  } else {
    ApplyTableDefaults(s.settings, base, LoadAfterChild);
  }

  s.prog.UserFileStem = FormUserFileStem(s);
  std::string path = s.prog.UserFileStem + ".INI";
  if (s.network.NetworkMode || !s.prog.UserDirectory.empty()) {
    // A new network user, or a new user of an installed copy, starts from the
    // installation's configuration.
    std::string installed = WithBackslash(s.prog.ProgramDirectory) + base + ".INI";
    if (FileExists(s, installed) && !FileExists(s, path))
      (void)InstallCopy(s, installed, path);  // else the defaults
  }

  std::string text;
  int err = ReadTextFile(s, path, text);
  if (err == platform::DosOk) ParseConfigText(text, s.settings, mode);
  if (s.settings.SwapDrive == 0) s.settings.SwapDrive = 'C';
  if (mode == LoadStartUp) ApplyPanelStates(s, s.settings);
  if (mode != LoadAfterChild) {
    s.screen.Video.ColorMode = s.settings.ColorMode;
    s.screen.Video.LineCursor = s.settings.LineCursor;
  }
  return err;
}

bool SaveSettings(Session& s, bool withPanelStates) {
  if (withPanelStates) CapturePanelStates(s, s.settings);
  if (s.prog.UserFileStem.empty()) s.prog.UserFileStem = FormUserFileStem(s);
  std::string text = FormatConfigText(s.settings, withPanelStates);
  s.settings.SavedFlagsLine = text.substr(0, FlagsLineLength);

  // The new text is written to the side and takes the file's name only when complete, so
  // a failed write (a full disk) never leaves a cut-off configuration behind, and the old
  // one keeps its attributes.
  std::string path = s.prog.UserFileStem + ".INI";
  uint8_t attr = platform::AttrArchive;
  if (s.dos.GetAttr(path, attr) == platform::DosOk && (attr & platform::AttrReadOnly)) return false;
  int handle = -1;
  if (s.dos.CreateSide(path, {.Replace = true, .Sync = true}, handle) != platform::DosOk)
    return false;
  size_t done = 0;
  int werr = s.dos.Write(handle, text.data(), text.size(), done);
  if (werr != platform::DosOk || done != text.size()) {
    (void)s.dos.AbandonSide(handle);
    return false;
  }
  return s.dos.CommitSide(handle, attr) == platform::DosOk;
}

}  // namespace pellmar::config
