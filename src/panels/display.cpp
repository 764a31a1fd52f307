// Drawing of a panel into the video buffer. Every position is relative to the panel's
// TextColumn; characters are code page 437 ("\xB3" is the vertical line, "\xCD" the
// double horizontal line of the frame).
#include "panels/display.hpp"

#include <algorithm>
#include <cmath>

#include "config/color_sets.hpp"
#include "panels/filters.hpp"
#include "panels/quick_view.hpp"
#include "panels/scan.hpp"
#include "panels/status_panel.hpp"
#include "platform/dos.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::panels {

namespace {

constexpr char VLine = '\xB3';
// Both strings are 38 cells wide. The full mode bars at offsets 12, 23 and 32 match the separators
// FormatEntry puts into a line; the brief bars at 12 and 25 fall between three entries 12 cells
// wide.
constexpr std::string_view FullSeparators = "            \xB3          \xB3        \xB3     ";
constexpr std::string_view BriefSeparators = "            \xB3            \xB3            ";
constexpr std::string_view HeaderText = "Filename Ext    Size      Date    ";

PanelState& P(Session& s, int n) { return s.panel[static_cast<size_t>(n)]; }
const PanelState& P(const Session& s, int n) { return s.panel[static_cast<size_t>(n)]; }

int ListLastRow(const Session& s) { return s.prog.PanelBottomRow - 2; }

// The text of a directory shown in a title: the panel's Path without its trailing
// backslash (a root keeps it); a bare drive stands for that drive's current directory.
std::string TitleDirectory(const Session& s, const PanelState& p) {
  if (p.Path.size() == 2 && p.Path[1] == ':') return s.dos.FullPath(p.Path);
  std::string dir = p.Path;
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

bool IsPseudoOrParent(const FileEntry& e) {
  const std::string name = PlainName(e);
  return name.empty() || name == "..";
}

}  // namespace

uint8_t PanelSlot(const Session& s, int n, ui::Slot slot) {
  return ui::SlotColor(config::BuiltInColorSet(P(s, n).ColorSetIndex), slot);
}

int ChooseColorSetIndex(const Session& s, int n) {
  return config::PanelSetIndex(s, config::PanelDrive(s, n));
}

// The ghost test comes before the directory test, so a hidden directory is ghosted too.
// Directories never take an extension colour, and with file colours off even the ghost colour is
// not used.
uint8_t EntryColor(const Session& s, int n, int i) {
  const FileEntry& e = EntryAt(P(s, n), i);
  if (!s.settings.ShowFileColors) return PanelSlot(s, n, ui::Slot::Entry);
  const uint16_t ghost = s.panels.GhostReadOnly ? platform::AttrReadOnly : platform::AttrHidden;
  if (e.Attr & ghost) return PanelSlot(s, n, ui::Slot::Ghost);
  if (IsDirectory(e)) return PanelSlot(s, n, ui::Slot::Entry);
  const int value = config::ExtensionColorValue(s.settings, KeyExtension(e));
  if (value < 0) return PanelSlot(s, n, ui::Slot::Entry);
  return config::FileColor(s, n, value);
}

// Each letter has a fixed place, so a read-only file with the archive bit gives ".AR..".
std::string AttrLetters(uint16_t attr) {
  std::string r = ".....";
  if (attr & platform::AttrDirectory) r[0] = 'D';
  if (attr & platform::AttrArchive) r[1] = 'A';
  if (attr & platform::AttrReadOnly) r[2] = 'R';
  if (attr & platform::AttrSystem) r[3] = 'S';
  if (attr & platform::AttrHidden) r[4] = 'H';
  return r;
}

std::string FormatEntry(Session& s, int n, int i, char tagMark) {
  PanelState& p = P(s, n);
  const FileEntry& e = EntryAt(p, i);
  const char sep = p.FullMode ? VLine : ' ';
  // Padding to 13 keeps the fixed positions below inside the string. Characters 0 and 9 of the key
  // are left out, and the tag mark stands where character 9 would be.
  const std::string key = ui::PadRight(e.Key, 13);
  std::string line;
  line.reserve(38);
  line.append(key, 1, 8);
  line += tagMark;
  line.append(key, 10, 3);

  line += sep;
  // A directory with a size other than zero still shows it.
  if (IsDirectory(e) && e.Size == 0) {
    line += ui::Spaces(10);
  } else {
    std::string size = p.AttrMode ? ui::IntTextCommas(e.Size / 1024) + "K" : ui::IntText(e.Size);
    // A size too long for its field keeps its last 8 characters, so the columns stay aligned:
    // 12345678901 becomes "..45678901".
    if (size.size() > 10) size = ".." + size.substr(size.size() - 8);
    line += ui::PadLeft(size, 10);
  }

  // Pseudo entries have no date; ".." is dated by nothing the user made. Only their own
  // two stamps count as none: a file dated 2044 or later has the top bit set as well.
  if (e.Time != ParentTime && e.Time != PlaceholderTime && !IsParent(e)) {
    const platform::DosDateTime t = platform::UnpackTime(e.Time);
    const std::string date =
        ui::TwoWide(t.Month) + "-" + ui::TwoDigits(t.Day) + "-" + ui::TwoDigits(t.Year % 100);
    // Every call overwrites these two texts, so they belong to the entry formatted last. The
    // header marks must be drawn before another entry of this panel is formatted.
    p.CurrentAttrText = AttrLetters(e.Attr);
    p.CurrentTimeText = ui::TwoWide(t.Hour) + ":" + ui::TwoDigits(t.Minute);
    line += sep;
    line += date;
    line += sep;
    line += p.AttrMode ? p.CurrentAttrText : p.CurrentTimeText;
  } else {
    // Five blanks rather than an empty text: DrawHeaderMarks skips an empty one, which would leave
    // the previous entry's time in the header.
    p.CurrentAttrText = ui::Spaces(5);
    p.CurrentTimeText = ui::Spaces(5);
    line += sep;
    line += ui::Spaces(8);
    line += sep;
    line += ui::Spaces(5);
  }
  return line;
}

void DrawEntry(Session& s, int n, int index, int r, int c, uint8_t attr, bool isCursor) {
  PanelState& p = P(s, n);
  if (!p.Visible) return;
  // Drawing the cursor of the active panel also brings the other panel up to date when that one
  // holds the viewer or the status display.
  if (isCursor && IsActivePanel(s, n) && P(s, s.prog.OtherPanel).Visible) {
    if (s.panels.ViewerMode) DrawQuickView(s);
    if (s.panels.StatusMode && s.panels.StatusRefresh) DrawStatusPanel(s);
  }
  const int row = r + 2;
  // Each column takes one cell more than EntryWidth, for the separator. At a width of 12, column 3
  // starts 26 cells to the right of TextColumn.
  const int column = p.TextColumn + (c - 1) * (p.EntryWidth + 1);
  // DrawList also visits positions past the last entry, and an empty list still has a cursor
  // position. Both are painted blank in the caller's colour, and EntryAt is never reached for
  // them.
  if (index < 1 || index > p.Count) {
    ui::PutText(s, ui::Spaces(p.EntryWidth), row, column, attr);
    return;
  }
  const FileEntry& e = EntryAt(p, index);
  // For an ordinary entry the caller's colour is replaced here; it counts only for blanks and for
  // the cursor.
  if (!isCursor) attr = EntryColor(s, n, index);
  char mark = ' ';
  if (e.Tagged) {
    mark = VLine;
    attr = PanelSlot(s, n, isCursor ? ui::Slot::CursorBar : ui::Slot::Tagged);
  }
  if (isCursor && IsDirectory(e)) {
    attr = PanelSlot(s, n, ui::Slot::CursorBar);
    // Adding 0x80 sets the top bit of the text attribute, which the display shows as blinking or
    // as a bright background.
    if (s.panels.BrowseMode) attr = static_cast<uint8_t>(attr + 0x80);
  }
  const std::string line = FormatEntry(s, n, index, mark);
  // In brief mode the cut leaves only the name, tag mark and extension; the full line of the
  // cursor entry goes to the header row instead.
  ui::PutText(s, std::string_view(line).substr(0, static_cast<size_t>(p.EntryWidth)), row, column,
              attr);
  if (isCursor && !p.FullMode)
    ui::PutText(s, line, 2, p.TextColumn, PanelSlot(s, n, ui::Slot::PanelText));
}

// The index formula must stay the same as IndexAt in cursor.cpp, or the cursor bar would be drawn
// over a different entry than the list shows there.
void DrawList(Session& s, int n) {
  const PanelState& p = P(s, n);
  const uint8_t attr = PanelSlot(s, n, ui::Slot::Entry);
  for (int c = 1; c <= p.Columns; ++c)
    for (int r = 1; r <= p.RowsPerColumn; ++r)
      DrawEntry(s, n, p.Top + (c - 1) * p.RowsPerColumn + r - 1, r, c, attr, false);
}

void ClearListArea(Session& s, int n) {
  const PanelState& p = P(s, n);
  if (!p.Visible) return;
  // The header row goes too: in brief mode it holds the cursor entry's line, and after
  // the status panel or the viewer it holds their text.
  ui::FillBox(s, p.TextColumn, 2, p.RightColumn - 1, 2, PanelSlot(s, n, ui::Slot::PanelText));
  ui::FillBox(s, p.TextColumn, 3, p.RightColumn - 1, ListLastRow(s),
              PanelSlot(s, n, ui::Slot::Entry));
}

void DrawSeparators(Session& s, int n) {
  const PanelState& p = P(s, n);
  if (!p.Visible) return;
  const std::string_view line = p.FullMode ? FullSeparators : BriefSeparators;
  const uint8_t attr = PanelSlot(s, n, p.FullMode ? ui::Slot::Entry : ui::Slot::ActiveFrame);
  for (int row = 3; row <= ListLastRow(s); ++row) ui::PutText(s, line, row, p.TextColumn, attr);
}

void DrawHeaderMarks(Session& s, int n, std::string_view attrText, std::string_view timeText) {
  const PanelState& p = P(s, n);
  if (!p.Visible) return;
  const std::string_view chosen = p.AttrMode ? attrText : timeText;
  // An empty text leaves the cells as they are, so a caller can ask for the sort highlight alone.
  // The highlight is painted last because writing the text sets the colour of its cells again.
  if (!chosen.empty())
    ui::PutText(s, chosen, 2, p.TextColumn + 33, PanelSlot(s, n, ui::Slot::PanelText));
  int from = -1, count = 0;
  // The ranges are the field offsets of a FormatEntry line: name at 0, extension at 9, size at 13,
  // date at 24 and attributes at 33.
  switch (p.SortKey) {
    case 'F':
      from = 0, count = 8;
      break;
    case 'E':
      from = 9, count = 3;
      break;
    case 'S':
      from = 13, count = 10;
      break;
    case 'D':
      from = 24, count = 8;
      break;
    case 'A':
      // Outside attribute mode the last column shows times, so sorting by attribute highlights
      // nothing.
      if (p.AttrMode) from = 33, count = 5;
      break;
    default:
      break;
  }
  if (from >= 0)
    ui::PaintAttr(s, count, 2, p.TextColumn + from, PanelSlot(s, n, ui::Slot::PanelHighlight));
}

bool DrawHostNameHeader(Session& s, int n) {
  const PanelState& p = P(s, n);
  if (!p.Visible || !IsActivePanel(s, n) || OwnedByOtherMode(s, n)) return false;
  if (p.Current < 1 || p.Current > p.Count) return false;
  const FileEntry& e = EntryAt(p, p.Current);
  if (IsPseudoOrParent(e)) return false;
  // An empty result means there is no host name to show, and the caller keeps its usual header.
  const std::string host = s.dos.AliasedHostName(PanelDirectory(s, p) + PlainName(e));
  if (host.empty()) return false;
  const int width = p.RightColumn - p.TextColumn;
  // Padding to the full inner width wipes the column titles or entry line left in the row.
  ui::PutText(s, ui::PadRight(ui::CutMiddle(host, width), width), 2, p.TextColumn,
              PanelSlot(s, n, ui::Slot::PanelText));
  return true;
}

namespace {

void DrawColumnTitles(Session& s, int n) {
  const PanelState& p = P(s, n);
  ui::PutText(s, std::string(HeaderText) + (p.AttrMode ? "Attr" : "Time"), 2, p.TextColumn,
              PanelSlot(s, n, ui::Slot::PanelText));
  DrawHeaderMarks(s, n, " Attr", " Time");
}

}  // namespace

void DrawHeaderRow(Session& s, int n) {
  PanelState& p = P(s, n);
  // The last test does the drawing itself, so it has to stay behind the two checks; when it
  // succeeds the row is finished.
  if (!p.Visible || OwnedByOtherMode(s, n) || DrawHostNameHeader(s, n)) return;
  if (p.FullMode) {
    DrawColumnTitles(s, n);
  } else if (p.Current >= 1 && p.Current <= p.Count) {
    const char mark = EntryAt(p, p.Current).Tagged ? VLine : ' ';
    // FormatEntry runs before DrawHeaderMarks because it sets the two texts passed there.
    ui::PutText(s, FormatEntry(s, n, p.Current, mark), 2, p.TextColumn,
                PanelSlot(s, n, ui::Slot::PanelText));
    DrawHeaderMarks(s, n, p.CurrentAttrText, p.CurrentTimeText);
  }
}

void DrawInfoLine(Session& s, int n) {
  const PanelState& p = P(s, n);
  if (!p.Visible) return;
  if (OwnedByOtherMode(s, n)) return;
  if (p.FullMode && !DrawHostNameHeader(s, n)) DrawColumnTitles(s, n);
  if (IsActivePanel(s, n) && s.panels.BrowseMode) {
    // Browse mode lists no files: no counts to show, and none left from before.
    ui::PutText(s, ui::Spaces(p.RightColumn - p.TextColumn), s.prog.PanelBottomRow - 1,
                p.TextColumn, PanelSlot(s, n, ui::Slot::PanelText));
    return;
  }

  int dirs = 0;
  for (int i = 1; i <= p.Count; ++i) {
    const FileEntry& e = EntryAt(p, i);
    if (IsDirectory(e) && !IsPseudoOrParent(e)) ++dirs;
  }
  const int tagged = TaggedCount(p);
  // As soon as one entry is tagged, the count and the bytes describe the tagged entries only, the
  // line changes colour and the directory count is left blank.
  const int count = tagged ? tagged : p.FilesListed;
  const double total = tagged ? TaggedBytes(p) : p.FilesTotalBytes;
  const uint8_t attr = PanelSlot(s, n, tagged ? ui::Slot::Tagged : ui::Slot::PanelText);

  std::string label;
  // An empty FilterKind means no filter, "\xFF" a file class, and any other value a single
  // extension.
  if (p.FilterKind.empty()) {
    label = " File" + ui::PluralS(count);
  } else if (p.FilterKind != "\xFF") {
    label = " *." +
            (s.settings.LowerCaseNames ? ui::LowerText(p.FilterExt) : ui::UpperText(p.FilterExt));
  } else {
    label = " " + ClassName(ClassInForce(s));
  }
  const int row = s.prog.PanelBottomRow - 1;
  // The label field is 12 cells wide but the size starts at offset 11, so the size must be written
  // after it and takes its last cell.
  ui::PutText(s, ui::FitLeft(ui::IntText(count) + label, 12), row, p.TextColumn, attr);

  std::string size;
  // Both forms come to 18 cells, 11 + 7 or 12 + 6, and end just before the directory count at
  // offset 29.
  if (p.AttrMode)
    size = ui::FitRight(ui::RealTextCommas(std::floor(total / 1024)), 11) + " KBytes";
  else
    size = ui::FitRight(ui::RealText(total), 12) + " Bytes";
  ui::PutText(s, size, row, p.TextColumn + 11, attr);

  // The field is cleared first so that an earlier directory count does not stay beside the totals
  // of tagged entries.
  ui::PutText(s, ui::Spaces(9), row, p.TextColumn + 29, attr);
  if (!tagged)
    ui::PutText(s, ui::PadLeft(ui::IntText(dirs), 4) + " Dir" + ui::PluralS(dirs), row,
                p.TextColumn + 29, attr);

  // The letter shares offset 11 with the first cell of the size, so it has to be written after the
  // size.
  if (s.settings.ExpertMode && s.settings.ShowFileColors)
    ui::PutText(s, s.panels.GhostReadOnly ? "R" : "H", row, p.TextColumn + 11,
                PanelSlot(s, n, ui::Slot::Ghost));
}

void DrawTitle(Session& s, int n, bool withPath, bool writeIt) {
  PanelState& p = P(s, n);
  if (withPath)
    ui::FieldCursor(s);
  else
    ui::HideCursor(s);
  const bool active = IsActivePanel(s, n);
  const uint8_t frame = PanelSlot(s, n, active ? ui::Slot::ActiveFrame : ui::Slot::PanelText);
  const int bottom = s.prog.PanelBottomRow;

  if (p.Visible) {
    ui::PutText(s, "\xC9" + ui::RepeatChar('\xCD', p.RightColumn - p.TextColumn) + "\xBB", 1,
                p.LeftColumn, frame);
    // The side borders are only recoloured; their characters are not written here.
    for (int row = 1; row <= bottom - 1; ++row) {
      ui::PaintAttr(s, 1, row, p.LeftColumn, frame);
      ui::PaintAttr(s, 1, row, p.RightColumn, frame);
    }
    // The bottom row is recoloured only while its frame corner is still there, so other text shown
    // on that row keeps its own colours.
    if (ui::GetText(s, 1, bottom, p.LeftColumn) == "\xC8")
      ui::PaintAttr(s, p.RightColumn - p.LeftColumn + 1, bottom, p.LeftColumn, frame);
  }

  std::string label;
  // The empty path is tested first because the drive letter is read from it. A failed query clears
  // the label, so none is left from the drive shown before.
  if (!p.Path.empty() && s.dos.VolumeLabel(p.Path[0], label) != 0) label.clear();
  p.VolumeLabel = label;

  const bool other = !active;
  std::string title;
  bool marked = false;
  // These modes belong to the inactive panel and take precedence over withPath; the active panel
  // keeps its path or the plain title.
  if (other && s.panels.ViewerMode) {
    title = " Viewer ";
  } else if (other && s.panels.StatusMode) {
    title = " Status ";
    if (s.network.NetworkMode) title += "-Network Installation ";
  } else if (other && s.panels.BrowseMode) {
    title = " Browse ";
  } else if (withPath) {
    title = " ";
    // The whole title stays inside the frame: a volume label and the too-many-files mark
    // take their room from the path.
    int room = s.settings.ShowClock ? 28 : 36;
    if (s.settings.ShowVolumeLabels && !p.VolumeLabel.empty()) {
      title += "\x01" + p.VolumeLabel + "\xFF\x01";
      marked = true;
      // The label costs its length plus the \xFF after it; the two \x01 marks take no cell. With
      // the clock on, the label "WORK" leaves 28 - 5 = 23 cells for the path, and the
      // too-many-files mark lowers that to 21.
      room -= static_cast<int>(p.VolumeLabel.size()) + 1;
    }
    if (p.TooManyFiles) room -= 2;
    // The path always gets at least 5 cells, however much the label and the mark take.
    title += ui::CutMiddle(TitleDirectory(s, p), std::max(room, 5));
    title += " ";
  } else {
    title = " Pellmar ";
  }
  if (p.TooManyFiles) title += "? ";

  if (s.panels.StatusMode && P(s, s.prog.OtherPanel).Visible && s.settings.ShowClock &&
      !s.input.DateText.empty()) {
    // Month and day; a newer network log turns their separator into the notice mark,
    // as the clock does with its own.
    std::string corner = s.input.DateText.substr(0, 5);
    if (s.network.NetworkMode && corner.size() >= 3 &&
        config::LogNewerThanRead(s.network, s.settings))
      corner[2] = '\xFB';
    ui::PutText(s, corner, 1, 1, config::CurrentSet(s)[7]);
  }

  if (writeIt && p.Visible) {
    // The marks count in the string's size but not on the screen, so they are taken off before
    // centring. With TextColumn 2, RightColumn 40 and 20 cells shown, the title starts at column
    // 11.
    const int shown = static_cast<int>(title.size()) - (marked ? 2 : 0);
    const int column = p.TextColumn + (p.RightColumn - p.TextColumn - shown) / 2;
    if (active) {
      const uint8_t main = PanelSlot(s, n, ui::Slot::ActiveTitle);
      const std::array<uint8_t, 4> attrs{main, PanelSlot(s, n, ui::Slot::MenuItem), main, main};
      ui::PutMarkedText(s, title, 1, column, attrs);
    } else {
      // The inactive title is written in one colour, so the marks around the label are removed
      // first.
      std::string plain;
      for (char c : title)
        if (c != '\x01') plain += c;
      ui::PutText(s, plain, 1, column, PanelSlot(s, n, ui::Slot::Entry));
    }
  }
}

void EnterPanelDirectory(Session& s, int n, bool writeTitle) {
  const PanelState& p = P(s, n);
  if (p.Path.size() >= 2) {
    (void)s.dos.SetCurrentDrive(p.Path[0]);  // a panel only shows mapped drives
    // A bare drive such as "C:" changes only the drive and keeps the directory current there.
    if (p.Path.size() > 2) {
      std::string dir = p.Path;
      // DOS does not accept a trailing backslash when changing directory, except for a root, which
      // needs it.
      if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
      (void)s.dos.ChDir(dir);  // gone: the next load finds its nearest parent
    }
  }
  std::string now;
  // The directory is read back instead of copied from Path, so after a failed change the one
  // really in force is remembered. This relies on the drive having been selected above, since 0
  // asks for the current drive.
  if (s.dos.GetCurDir(0, now) == 0) s.loop.LastDirectory = now;
  // The title comes last because for a bare drive it shows that drive's current directory.
  DrawTitle(s, n, true, writeTitle);
}

}  // namespace pellmar::panels
