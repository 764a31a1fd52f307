// Choice menus and prompt boxes. A choice menu shows the menu lines (filled by the
// caller between AllocMenuLines and FreeMenuLines) in a framed, shadowed box with hot
// letters; at most 16 rows are visible and longer lists scroll. A prompt box is a
// three-row box around one input field. Both save what lies beneath them and put it back.
#include "ui/menus.hpp"

#include <algorithm>

#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/line_input.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

constexpr int MaxMenuLines = 1000;
constexpr size_t MaxMenuLine = 79;
constexpr int MaxVisible = 16;

uint8_t Upper(uint8_t c) { return platform::DosUpper(c); }

// One open choice menu: its items, layout and position.
struct Menu {
  Session& s;
  int style = 0;
  int n = 0;         // items
  bool cut = false;  // the items filled every allocated line
  int maxW = 0;
  int visible = 0;
  int w = 0;
  int x1 = 0, y1 = 0;
  int row = 1;     // cursor row, 1 .. visible
  int offset = 0;  // items scrolled off the top
  int shownRow = 0;

  const std::string& Item(int i) const { return s.screen.MenuLines[static_cast<size_t>(i - 1)]; }

  // The hot letter of visible row r.
  uint8_t RowLetter(int r) const {
    if (style == MenuLettered) return static_cast<uint8_t>(64 + r);
    int i = style == MenuDriveStyle ? r + offset : r;
    if (i < 1 || i > n || Item(i).empty()) return ' ';
    return static_cast<uint8_t>(Item(i)[0]);
  }

  void DrawRow(int r) {
    const ScreenState& st = s.screen;
    std::string text;
    if (style == MenuLettered) {
      const std::string& item = Item(r + offset);
      text = std::string(" ") + static_cast<char>(64 + r) + " " +
             FitLeft(item.size() > 2 ? std::string_view(item).substr(2) : std::string_view(), maxW - 2);
    } else {
      text = " " + FitLeft(Item(style == MenuDriveStyle ? r + offset : r), maxW + 1);
    }
    PutText(s, text, y1 + r, x1 + 2, SlotColor(st, Slot::MenuItem));
    PaintAttr(s, 1, y1 + r, x1 + 3, SlotColor(st, Slot::HotLetter));
  }

  void DrawRows() {
    for (int r = 1; r <= visible; ++r) DrawRow(r);
    shownRow = 0;
  }

  void Highlight() {
    const ScreenState& st = s.screen;
    if (shownRow >= 1 && shownRow <= visible && shownRow != row) {
      PaintAttr(s, maxW + 2, y1 + shownRow, x1 + 2, SlotColor(st, Slot::MenuItem));
      PaintAttr(s, 1, y1 + shownRow, x1 + 3, SlotColor(st, Slot::HotLetter));
    }
    PaintAttr(s, maxW + 2, y1 + row, x1 + 2, SlotColor(st, Slot::MenuBar));
    PaintAttr(s, 1, y1 + row, x1 + 3, SlotColor(st, Slot::MenuBarHot));
    shownRow = row;
  }

  void ScrollTo(int newOffset) {
    newOffset = std::clamp(newOffset, 0, std::max(n - visible, 0));
    if (newOffset != offset) {
      offset = newOffset;
      DrawRows();
    }
  }

  void StepDown() {
    if (row < visible)
      ++row;
    else if (offset + visible < n)
      ScrollTo(offset + 1);
  }

  void StepUp() {
    if (row > 1)
      --row;
    else if (offset > 0)
      ScrollTo(offset - 1);
  }

  void Marks() {
    uint8_t attr = SlotColor(s.screen, Slot::DialogFill);
    int column = x1 + w - 1;
    PutText(s, std::string(1, static_cast<char>(offset > 0 ? 0x1E : 0xB3)), y1 + 1, column, attr);
    PutText(s, std::string(1, static_cast<char>(offset + visible < n ? 0x1F : 0xB3)), y1 + visible,
            column, attr);
  }

  void ItemNumber() {
    std::string number = IntText(row + offset);
    std::string field = RepeatChar('\xC4', 4 - static_cast<int>(number.size())) + number;
    PutText(s, field, y1, x1 + w - static_cast<int>(field.size()), SlotColor(s.screen, Slot::DialogFrame));
  }

  // Chooses visible row r: the key is its hot letter.
  uint8_t Choose(int r) {
    uint8_t letter = RowLetter(r);
    s.screen.ChosenItem = s.screen.RememberedItem = letter - 64 + offset;
    return letter;
  }
};

// The key labels on the bottom frame of the special menus.
void FooterKeys(Session& s, const Menu& m) {
  const ScreenState& st = s.screen;
  if (!(st.CommandsMenuMode || st.SetupMenuMode || st.DriveMenuMode || st.FoundFilesMode)) return;
  std::array<uint8_t, 4> bar = BarQuartet(st);
  int row = m.y1 + m.visible + 1;
  auto label = [&](std::string_view keyName, std::string_view word, int column) {
    std::string text = "\x03" + std::string(keyName) + "\x03\x01" + std::string(word) + "\x01";
    PutMarkedText(s, text, row, column, bar);
  };
  label("F1", "Help", m.x1 + 2);
  if (st.SetupMenuMode) label("F10", "Done", m.x1 + m.w - 8);
  if (st.DriveMenuMode) {
    label("F2", "Root", m.x1 + 8);
    label("F3", "Show", m.x1 + 14);
  }
  if (st.CommandsMenuMode && !s.input.FullDosScreen) label("F4", "Edit", m.x1 + 12);
  if (st.FoundFilesMode && !s.panels.BrowseMode) {
    label("F3/\x92" "F3", "View", m.x1 + 10);
    label("F4/\x92" "F4", "Edit", m.x1 + 20);
  }
}

// Rewrites the found-files list file: the remembered position, then one line per item.
void WriteListFile(Session& s, const Menu& m) {
  std::string path = std::string(1, s.settings.SwapDrive) + ":\\" + s.prog.BaseName + ".LST";
  int handle = 0;
  if (s.dos.Create(path, 0, handle) != platform::DosOk) return;
  std::string text = IntText(s.screen.RememberedItem) + "\r\n";
  for (int i = 1; i <= m.n; ++i) {
    const std::string& item = m.Item(i);
    text += (item.size() > 2 ? item.substr(2) : std::string()) + "\r\n";
  }
  size_t done = 0;
  // A list that could not be written is read back short next time: nothing is lost.
  (void)s.dos.Write(handle, text.data(), text.size(), done);
  (void)s.dos.Close(handle);
}

}  // namespace

void AllocMenuLines(Session& s, int n) {
  if (n < 1) return;
  n = std::min(n, MaxMenuLines);
  s.screen.MenuLines.assign(static_cast<size_t>(n), std::string());
  s.screen.MenuLineCount = n;
}

void FreeMenuLines(Session& s) {
  s.screen.MenuLines.clear();
  s.screen.MenuLineCount = 0;
}

uint8_t ChoiceMenu(Session& s, std::string_view title, uint8_t key, bool hideBar, int style,
                   int placement, Help helpTopic) {
  ScreenState& st = s.screen;
  SavedCursor cursor = SaveCursor(s);
  HideCursor(s);
  st.ChosenItem = 0;

  if (st.DriveMenuMode) BuildDriveMenu(s);
  if (static_cast<int>(st.MenuLines.size()) < st.MenuLineCount) st.MenuLines.resize(static_cast<size_t>(st.MenuLineCount));

  Menu m{s};
  m.style = style;
  while (m.n < st.MenuLineCount && !st.MenuLines[static_cast<size_t>(m.n)].empty()) ++m.n;
  m.cut = m.n > 0 && m.n == st.MenuLineCount;
  if (m.n == 0) {
    // Nothing to choose from.
    s.input.Cancelled = true;
    RestoreCursor(s, cursor);
    return key::Esc;
  }
  if (style == MenuLettered)
    for (int i = 1; i <= m.n; ++i) {
      std::string& line = st.MenuLines[static_cast<size_t>(i - 1)];
      std::string prefix = i <= MaxVisible ? std::string(1, static_cast<char>(64 + i)) + " " : "  ";
      line = (prefix + line).substr(0, MaxMenuLine);
    }

  if (hideBar && s.input.EditorWindow != EditorKind::MenuEdit) FKeyBar(s, -1);

  for (int i = 1; i <= m.n; ++i) m.maxW = std::max(m.maxW, static_cast<int>(m.Item(i).size()));

  std::string boxTitle(title);
  if (st.FoundFilesMode && !st.FoundSearchText.empty()) boxTitle = "\"" + st.FoundSearchText + "\"";
  if (!boxTitle.empty()) boxTitle = " " + boxTitle + " ";

  m.maxW = std::min(m.maxW, 70);
  m.maxW = std::max(m.maxW, static_cast<int>(boxTitle.size()));
  if (st.FoundFilesMode && !s.panels.BrowseMode) m.maxW = std::max(m.maxW, 26);
  if (st.DriveMenuMode) m.maxW = std::max(m.maxW, 16);
  m.maxW = std::min(m.maxW, 72);

  const int screenRows = st.Video.ScreenRows;
  m.visible = std::min(m.n, MaxVisible);
  m.w = m.maxW + 5;
  m.y1 = (screenRows - m.visible) / 2;
  if (m.n < 10 || screenRows > 25) m.y1 -= 3;
  m.y1 = std::max(m.y1, 1);
  if (placement == 1 || placement == 2) {
    if (m.maxW < 32) {
      m.x1 = (37 - m.maxW) / 2 + (placement == 2 ? 40 : 0);
    } else if (placement == 1) {
      m.x1 = 3;
    } else {
      m.x1 = 43;
      while (m.x1 + m.w > 78 && m.x1 > 1) --m.x1;
    }
  } else {
    m.x1 = (77 - m.maxW) / 2;
  }
  m.x1 = std::max(m.x1, 1);
  const int x2 = m.x1 + m.w, y2 = m.y1 + m.visible + 1;

  OpenBox(s, st.MenuBox, m.x1, m.y1, x2, y2, boxTitle, SlotColor(st, Slot::DialogFill), SlotColor(st, Slot::DialogFrame), true, true);
  if (st.FoundFilesMode && style > 0)
    PutText(s, IntText(m.n) + (m.cut ? ".." : ""), m.y1, m.x1 + 1, SlotColor(st, Slot::DialogFrame));
  FooterKeys(s, m);
  m.DrawRows();

  for (int r = 1; r <= m.visible; ++r)
    if (Upper(m.RowLetter(r)) == Upper(key)) {
      m.row = r;
      break;
    }
  if (st.FoundFilesMode || st.ScrollToRemembered) {
    m.row = 1;
    m.ScrollTo(0);
    // Nothing is shown between the steps, so the walk down is one move here.
    while (m.row + m.offset < st.RememberedItem && m.row + m.offset < m.n) m.StepDown();
    FlushKeys(s);
  }

  s.input.Cancelled = false;
  bool done = false;
  uint8_t pressed = 0;  // the key that ends the menu, for the caller as LastKey
  while (!done) {
    m.Marks();
    if (st.FoundFilesMode) m.ItemNumber();
    m.Highlight();
    key = pressed = Upper(WaitKey(s, false));
    switch (key) {
      case key::F1:
        s.hooks.ShowHelp(s, helpTopic);
        break;
      case key::F2:
        if (st.DriveMenuMode) {
          key = m.Choose(m.row);
          st.DriveRootChosen = true;
          done = true;
        } else if (st.SetupMenuMode) {
          s.input.Cancelled = true;
          st.ChosenItem = 0;
          done = true;
        } else {
          Click(s);
        }
        break;
      case key::F3:
      case key::F4:
      case key::AltF3:
      case key::AltF4:
        if (st.CommandsMenuMode && key == key::F4) {
          if (s.input.FullDosScreen) {
            Click(s);
          } else {
            st.ChosenItem = 0;
            done = true;
          }
        } else if (st.DriveMenuMode && key == key::F3) {
          st.ShowCurrentDirs = !st.ShowCurrentDirs;
          BuildDriveMenu(s);
          m.DrawRows();
        } else if (st.FoundFilesMode && !s.panels.BrowseMode) {
          st.ViewChosen = key == key::F3;
          st.EditChosen = key == key::F4;
          st.AltViewChosen = key == key::AltF3;
          st.AltEditChosen = key == key::AltF4;
          key = m.Choose(m.row);
          done = true;
        } else {
          Click(s);
        }
        break;
      case key::Up:
      case key::Left:
        m.StepUp();
        break;
      case key::Down:
      case key::Right:
        m.StepDown();
        break;
      case key::Home:
        m.row = 1;
        m.ScrollTo(0);
        break;
      case key::PgUp:
        if (m.row != 1)
          m.row = 1;
        else if (m.offset < MaxVisible)
          m.ScrollTo(0);
        else if (m.n > m.visible)
          m.ScrollTo(m.offset - MaxVisible);
        break;
      case key::End:
        m.row = m.visible;
        m.ScrollTo(m.n - m.visible);
        break;
      case key::PgDn:
        if (m.row != m.visible)
          m.row = m.visible;
        else
          m.ScrollTo(m.offset + std::min(MaxVisible, m.n - m.visible - m.offset));
        break;
      case key::Esc:
      case key::F10:
        s.input.Cancelled = true;
        st.ChosenItem = 0;
        done = true;
        break;
      case key::Enter:
        key = m.Choose(m.row);
        done = true;
        break;
      default:
        if (key >= 'A' && key <= 'Z') {
          int found = 0;
          for (int r = 1; r <= m.visible && !found; ++r)
            if (Upper(m.RowLetter(r)) == key) found = r;
          if (found) {
            m.row = found;
            st.ChosenItem = st.RememberedItem = key - 64 + m.offset;
            done = true;
            break;
          }
        }
        Click(s);
    }
  }

  s.input.LastKey = pressed;
  if (st.FoundFilesMode) WriteListFile(s, m);
  CloseBox(s, st.MenuBox, m.x1, m.y1, x2, y2, true);
  RestoreCursor(s, cursor);
  FieldCursor(s);
  return key;
}

bool AskYesNo(Session& s, std::string_view title, bool defaultYes, int placement, Help helpTopic) {
  int remembered = s.screen.RememberedItem;
  AllocMenuLines(s, 2);
  s.screen.MenuLines[0] = "Yes";
  s.screen.MenuLines[1] = "No";
  uint8_t k = ChoiceMenu(s, title, defaultYes ? 'Y' : 'N', true, MenuPlain, placement, helpTopic);
  FreeMenuLines(s);
  s.screen.RememberedItem = remembered;
  return k == 'Y' && !s.input.Cancelled;
}

void PromptBox(Session& s, std::string_view title, std::string& text, int width, int maxLength,
               bool secondSlot, bool upperCase, bool emptyCancels, int placement, Help helpTopic) {
  ScreenState& st = s.screen;
  BoxHandle& handle = secondSlot ? st.PromptBox2 : st.MenuBox;
  if (!(OverTheBar(s.input.EditorWindow) || s.input.PasswordPromptActive)) FKeyBar(s, -1);

  SavedCursor cursor = SaveCursor(s);
  int w = std::min(std::max(static_cast<int>(title.size()), width), 72);
  int x1 = placement == 1 || placement == 2 ? (36 - w) / 2 + (placement == 2 ? 40 : 0) : (77 - w) / 2;
  // A wide field over the right half would run off the screen: keep the box and its
  // shadow on it.
  x1 = std::max(std::min(x1, 78 - (w + 5)), 1);
  int y1 = std::max(s.prog.PanelBottomRow - 6, 1);
  int x2 = x1 + w + 5, y2 = y1 + 2;
  OpenBox(s, handle, x1, y1, x2, y2, title, SlotColor(st, Slot::DialogFill), SlotColor(st, Slot::DialogFrame), true, true);

  if (s.input.PasswordPromptActive && s.network.NetworkMode && !s.settings.NetworkUserName.empty())
    PutText(s, s.settings.NetworkUserName, y2, x1 + 3, SlotColor(st, Slot::DialogFill));
  if (s.input.CtrlEnterAsEnter)
    PutMarkedText(s, "\x03^Enter\x03\x01" "Copy only newer files\x01", y2, x1 + 2, BarQuartet(st));

  s.input.InPromptBox = true;
  LineInput(s, y1 + 1, x1 + 3, width, maxLength, SlotColor(st, Slot::Entry), text, upperCase, false, false,
            helpTopic);
  s.input.InPromptBox = false;
  if (text.empty() && emptyCancels) s.input.Cancelled = true;

  CloseBox(s, handle, x1, y1, x2, y2, true);
  RestoreCursor(s, cursor);
}

void BuildDriveMenu(Session& s) {
  ScreenState& st = s.screen;
  std::string drives = s.panels.ExistingDrives;
  if (drives.empty())
    for (const auto& d : s.dos.Drives()) drives += d.Letter;
  if (static_cast<int>(st.MenuLines.size()) < st.MenuLineCount) st.MenuLines.resize(static_cast<size_t>(st.MenuLineCount));
  for (std::string& line : st.MenuLines) line.clear();
  int i = 1;
  for (char letter : drives) {
    if (i >= st.MenuLineCount) break;
    bool floppy = letter == 'A' || letter == 'B';
    std::string line;
    if (st.ShowCurrentDirs) {
      if (floppy) {
        line = std::string(1, letter) + ":?{floppy}";
      } else {
        std::string dir;
        if (s.dos.GetCurDir(letter, dir) != platform::DosOk || dir.empty())
          dir = std::string(1, letter) + ":\\";
        line = CutMiddle(dir, 70);
      }
    } else {
      line = std::string(1, letter) + (floppy ? " ?{floppy}" : " " + DriveLabel(s, letter));
    }
    st.MenuLines[static_cast<size_t>(i - 1)] = line.substr(0, MaxMenuLine);
    ++i;
  }
}

std::string DriveLabel(Session& s, char drive) {
  platform::SearchRec rec;
  std::string pattern = std::string(1, drive) + ":\\*.*";
  if (s.dos.FindFirst(pattern, platform::AttrVolume, rec) != platform::DosOk) return {};
  if (!(rec.Attr & platform::AttrVolume)) return {};
  std::string label;
  for (char c : rec.Name)
    if (c != '.') label += c;
  return label.substr(0, 11);
}

}  // namespace pellmar::ui
