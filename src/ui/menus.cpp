// Choice menus and prompt boxes. A choice menu shows the menu lines (filled by the
// caller between AllocMenuLines and FreeMenuLines) in a framed, shadowed box with hot
// letters; at most 16 rows are visible and longer lists scroll. What a particular menu
// adds (key labels, function keys with a meaning of their own) comes with the call's
// options. A prompt box is a three-row box around one input field. Both save what lies
// beneath them and put it back.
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

// Runs modal choices and prompts on state shared through the session. A caller allocates and fills
// MenuLines; ChoiceMenu then measures them, opens the box and loops over keys, while Menu holds
// the cursor row and scroll offset that drawing, stepping and choosing share. The item under the
// cursor is counted as row + offset. AskYesNo goes through AskChoice, which builds and frees a
// short list around ChoiceMenu, and PromptBox draws its own box but leaves the editing to
// LineInput.
constexpr int MaxMenuLines = 1000;
constexpr size_t MaxMenuLine = 79;
constexpr int MaxVisible = 16;

uint8_t Upper(uint8_t c) { return platform::DosUpper(c); }

// One open choice menu: its items, layout and position.
struct Menu {
  Session& s;
  MenuStyle style = MenuStyle::Plain;
  int n = 0;         // items
  bool cut = false;  // the items filled every allocated line
  int maxW = 0;
  int visible = 0;
  int w = 0;
  int x1 = 0, y1 = 0;
  int row = 1;     // cursor row, 1 .. visible
  int offset = 0;  // items scrolled off the top
  int shownRow = 0;

  // Items count from 1, the vector from 0; i must lie in 1 .. n.
  const std::string& Item(int i) const { return s.screen.MenuLines[static_cast<size_t>(i - 1)]; }

  // The hot letter of visible row r.
  uint8_t RowLetter(int r) const {
    // Letters belong to rows, not items: row 1 is 'A' (65) and row 16 is 'P', whatever has
    // scrolled by.
    if (style == MenuStyle::Lettered) return static_cast<uint8_t>(64 + r);
    int i = style == MenuStyle::Drive ? r + offset : r;
    if (i < 1 || i > n || Item(i).empty()) return ' ';
    return static_cast<uint8_t>(Item(i)[0]);
  }

  void DrawRow(int r) {
    const ScreenState& st = s.screen;
    std::string text;
    if (style == MenuStyle::Lettered) {
      // ChoiceMenu has put a two-character prefix before the item. It is dropped here and the
      // row's own letter drawn instead, so that the letters stand still while the items scroll.
      const std::string& item = Item(r + offset);
      text = std::string(" ") + static_cast<char>(64 + r) + " " +
             FitLeft(item.size() > 2 ? std::string_view(item).substr(2) : std::string_view(),
                     maxW - 2);
    } else {
      text = " " + FitLeft(Item(style == MenuStyle::Drive ? r + offset : r), maxW + 1);
    }
    PutText(s, text, y1 + r, x1 + 2, SlotColor(st, Slot::MenuItem));
    PaintAttr(s, 1, y1 + r, x1 + 3, SlotColor(st, Slot::HotLetter));
  }

  void DrawRows() {
    for (int r = 1; r <= visible; ++r) DrawRow(r);
    // The redraw wiped the bar, so there is no old row for Highlight to put back.
    shownRow = 0;
  }

  void Highlight() {
    const ScreenState& st = s.screen;
    // Only the row the bar has left is repainted, first in the item colour and then its hot
    // letter, which stands one column further right.
    if (shownRow >= 1 && shownRow <= visible && shownRow != row) {
      PaintAttr(s, maxW + 2, y1 + shownRow, x1 + 2, SlotColor(st, Slot::MenuItem));
      PaintAttr(s, 1, y1 + shownRow, x1 + 3, SlotColor(st, Slot::HotLetter));
    }
    PaintAttr(s, maxW + 2, y1 + row, x1 + 2, SlotColor(st, Slot::MenuBar));
    PaintAttr(s, 1, y1 + row, x1 + 3, SlotColor(st, Slot::MenuBarHot));
    shownRow = row;
  }

  void ScrollTo(int newOffset) {
    // With 20 items and 16 visible rows the offset stays within 0 .. 4. The cursor row is left
    // alone, so callers set it themselves.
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
    // Both marks are written on every round, because the plain frame character must replace a
    // scroll mark once that end of the list is reached.
    PutText(s, std::string(1, static_cast<char>(offset > 0 ? 0x1E : 0xB3)), y1 + 1, column, attr);
    PutText(s, std::string(1, static_cast<char>(offset + visible < n ? 0x1F : 0xB3)), y1 + visible,
            column, attr);
  }

  void ItemNumber() {
    std::string number = IntText(row + offset);
    // The number is padded to four columns so that a shorter one covers a longer one: item 7 gets
    // three line characters in front. AllocMenuLines stops at 1000 items, so four digits are
    // enough.
    std::string field = RepeatChar('\xC4', 4 - static_cast<int>(number.size())) + number;
    PutText(s, field, y1, x1 + w - static_cast<int>(field.size()),
            SlotColor(s.screen, Slot::DialogFrame));
  }

  // Chooses visible row r: the key is its hot letter.
  uint8_t Choose(int r) {
    uint8_t letter = RowLetter(r);
    // In a lettered menu, row 3 with two items scrolled off gives 'C', 67 - 64 + 2 = item 5.
    s.screen.ChosenItem = s.screen.RememberedItem = letter - 64 + offset;
    return letter;
  }
};

// The key labels on the bottom frame.
void FooterLabels(Session& s, const Menu& m, const std::vector<MenuLabel>& labels) {
  std::array<uint8_t, 4> bar = BarQuartet(s.screen);
  int row = m.y1 + m.visible + 1;
  for (const MenuLabel& l : labels) {
    std::string text = "\x03" + l.key + "\x03\x01" + l.word + "\x01";
    // A negative column counts back from the right edge: -10 starts ten columns left of x1 + w.
    PutMarkedText(s, text, row, l.column < 0 ? m.x1 + m.w + l.column : m.x1 + l.column, bar);
  }
}

}  // namespace

void AllocMenuLines(Session& s, int n) {
  // A count below 1 leaves the earlier list as it stands.
  if (n < 1) return;
  n = std::min(n, MaxMenuLines);
  // Every line starts empty, and ChoiceMenu takes the first empty line as the end of the list. A
  // caller may therefore fill fewer lines than it asked for, but must leave no gaps and not write
  // past MenuLineCount.
  s.screen.MenuLines.assign(static_cast<size_t>(n), std::string());
  s.screen.MenuLineCount = n;
}

void FreeMenuLines(Session& s) {
  s.screen.MenuLines.clear();
  s.screen.MenuLineCount = 0;
}

MenuResult ChoiceMenu(Session& s, std::string_view title, const ChoiceMenuOptions& o) {
  ScreenState& st = s.screen;
  SavedCursor cursor = SaveCursor(s);
  HideCursor(s);
  st.ChosenItem = 0;
  const MenuStyle style = o.style;
  uint8_t key = o.startKey;

  // The count can exceed the vector; padding with empty lines keeps the loop below inside it.
  if (static_cast<int>(st.MenuLines.size()) < st.MenuLineCount)
    st.MenuLines.resize(static_cast<size_t>(st.MenuLineCount));

  Menu m{s};
  m.style = style;
  while (m.n < st.MenuLineCount && !st.MenuLines[static_cast<size_t>(m.n)].empty()) ++m.n;
  // A completely full list cannot be told from one that ran out of lines, so its count is shown
  // with ".." after it.
  m.cut = m.n > 0 && m.n == st.MenuLineCount;
  if (m.n == 0) {
    // Nothing to choose from.
    s.input.Cancelled = true;
    // Neither the bar nor a box has been touched yet, so the cursor is all there is to put back.
    RestoreCursor(s, cursor);
    return {.key = key::Esc, .cancelled = true};
  }
  if (style == MenuStyle::Lettered)
    for (int i = 1; i <= m.n; ++i) {
      // The prefix is written into the shared lines themselves, so they must be filled afresh
      // before another lettered menu. Items past the sixteenth get two blanks to keep the texts
      // aligned.
      std::string& line = st.MenuLines[static_cast<size_t>(i - 1)];
      std::string prefix = i <= MaxVisible ? std::string(1, static_cast<char>(64 + i)) + " " : "  ";
      line = (prefix + line).substr(0, MaxMenuLine);
    }

  if (o.hideBar && s.input.EditorWindow != EditorKind::MenuEdit) FKeyBar(s, BarState::Off);

  for (int i = 1; i <= m.n; ++i) m.maxW = std::max(m.maxW, static_cast<int>(m.Item(i).size()));

  std::string boxTitle(title);
  if (!boxTitle.empty()) boxTitle = " " + boxTitle + " ";

  // Items alone widen the box to at most 70 columns; the title or minWidth can bring it to 72.
  // Then w is 77, and a centred box runs from column 2 to 79.
  m.maxW = std::min(m.maxW, 70);
  m.maxW = std::max(m.maxW, static_cast<int>(boxTitle.size()));
  m.maxW = std::max(m.maxW, o.minWidth);
  m.maxW = std::min(m.maxW, 72);

  const int screenRows = st.Video.ScreenRows;
  m.visible = std::min(m.n, MaxVisible);
  m.w = m.maxW + 5;
  m.y1 = (screenRows - m.visible) / 2;
  // Short lists sit a little above the middle: 4 items on 25 rows give (25 - 4) / 2 = 10, less 3,
  // so the top frame is on row 7.
  if (m.n < 10 || screenRows > 25) m.y1 -= 3;
  m.y1 = std::max(m.y1, 1);
  if (o.placement != Placement::Middle) {
    if (m.maxW < 32) {
      // A narrow box is centred in its half: width 20 starts at column 8 on the left, 48 on the
      // right.
      m.x1 = (37 - m.maxW) / 2 + (o.placement == Placement::RightHalf ? 40 : 0);
    } else if (o.placement == Placement::LeftHalf) {
      m.x1 = 3;
    } else {
      // A wide box moves left until its right edge is at column 78 or less: with w = 45 it ends up
      // at x1 = 33.
      m.x1 = 43;
      while (m.x1 + m.w > 78 && m.x1 > 1) --m.x1;
    }
  } else {
    m.x1 = (77 - m.maxW) / 2;
  }
  m.x1 = std::max(m.x1, 1);
  const int x2 = m.x1 + m.w, y2 = m.y1 + m.visible + 1;

  Box box(s, st.MenuBox, {m.x1, m.y1, x2, y2},
          {.title = boxTitle,
           .fill = SlotColor(st, Slot::DialogFill),
           .frame = SlotColor(st, Slot::DialogFrame)});
  if (o.showCount && style != MenuStyle::Plain)
    PutText(s, IntText(m.n) + (m.cut ? ".." : ""), m.y1, m.x1 + 1,
            SlotColor(st, Slot::DialogFrame));
  FooterLabels(s, m, o.labels);
  m.DrawRows();

  // Only rows visible at the start are searched and the first match wins; without one the cursor
  // stays on row 1.
  for (int r = 1; r <= m.visible; ++r)
    if (Upper(m.RowLetter(r)) == Upper(key)) {
      m.row = r;
      break;
    }
  if (o.startOnRemembered) {
    // This overrides the row found for startKey. With 16 of 20 items visible and item 18
    // remembered, the walk ends on row 16 with offset 2.
    m.row = 1;
    m.ScrollTo(0);
    // Nothing is shown between the steps, so the walk down is one move here.
    while (m.row + m.offset < st.RememberedItem && m.row + m.offset < m.n) m.StepDown();
    FlushKeys(s);
  }

  // The result is read from this flag at the end, so a value left by an earlier dialog must go
  // first.
  s.input.Cancelled = false;
  bool done = false;
  uint8_t pressed = 0;  // the key that ends the menu, for the caller as LastKey
  while (!done) {
    m.Marks();
    if (o.showCount) m.ItemNumber();
    m.Highlight();
    key = pressed = Upper(WaitKey(s, false));
    switch (key) {
      case key::F1:
        s.hooks.ShowHelp(s, o.help);
        break;
      case key::F2:
      case key::F3:
      case key::F4:
      case key::AltF3:
      case key::AltF4: {
        MenuAction action = o.onKey ? o.onKey(key, m.row + m.offset) : MenuAction::Click;
        if (action == MenuAction::Choose) {
          key = m.Choose(m.row);
          done = true;
        } else if (action == MenuAction::Leave || action == MenuAction::Cancel) {
          s.input.Cancelled = action == MenuAction::Cancel;
          st.ChosenItem = 0;
          done = true;
        } else if (action == MenuAction::Stay) {
          // The hook may have changed the texts, but the item count and box size stay as measured
          // on opening.
          m.DrawRows();
        } else {
          Click(s);
        }
        break;
      }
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
        // The first press goes to the top visible row and only the next one scrolls, by 16 or back
        // to the start.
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
        // Mirrors PgUp; the last scroll is shortened, so offset 20 with 40 items moves on by 4 to
        // 24.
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
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
          int found = 0;
          for (int r = 1; r <= m.visible && !found; ++r)
            if (Upper(m.RowLetter(r)) == key) found = r;
          if (found) {
            m.row = found;
            // Items whose hot key is a digit ("LPT?" 1, 2, 3) count by their row.
            int item = key >= 'A' ? key - 64 : found;
            // A typed digit cannot go through the letter formula: '2' would give 50 - 64 = -14, so
            // its row is used.
            st.ChosenItem = st.RememberedItem = item + m.offset;
            done = true;
            // Leaves the switch before the click, which is for keys that match no visible row.
            break;
          }
        }
        Click(s);
    }
  }

  // LastKey keeps the real key: Enter on "Yes" returns 'Y' as key but records Enter here.
  s.input.LastKey = pressed;
  // Closed by hand so that the screen beneath is back before the cursor is.
  box.Close();
  RestoreCursor(s, cursor);
  FieldCursor(s);
  bool cancelled = s.input.Cancelled;
  return {.key = key, .item = st.ChosenItem, .endKey = pressed, .cancelled = cancelled};
}

bool AskYesNo(Session& s, std::string_view title, const AskOptions& o) {
  AskOptions yesNo = o;
  yesNo.defaultKey = o.defaultYes ? 'Y' : 'N';
  // Cancelling gives 0 and so counts as No; a caller that must tell them apart reads Cancelled in
  // the session.
  return AskChoice(s, title, {"Yes", "No"}, yesNo) == 'Y';
}

uint8_t AskChoice(Session& s, std::string_view title, std::initializer_list<std::string_view> items,
                  const AskOptions& o) {
  // ChoiceMenu overwrites RememberedItem when an answer is chosen, so the value is kept for the
  // menu that relies on it. The shared menu lines are not kept: a list prepared earlier is lost.
  int remembered = s.screen.RememberedItem;
  AllocMenuLines(s, static_cast<int>(items.size()));
  size_t i = 0;
  for (auto item : items) s.screen.MenuLines[i++] = std::string(item);
  MenuResult r = ChoiceMenu(
      s, title,
      {.startKey = o.defaultKey, .hideBar = o.hideBar, .placement = o.placement, .help = o.help});
  FreeMenuLines(s);
  s.screen.RememberedItem = remembered;
  // Answers are told apart by first letter alone, so no two in one question may share it.
  return r.cancelled ? 0 : r.key;
}

PromptResult PromptBox(Session& s, std::string_view title, std::string& text,
                       const PromptOptions& o) {
  ScreenState& st = s.screen;
  // ChoiceMenu saves its background in MenuBox too, so a prompt over an open menu needs the second
  // handle.
  BoxHandle& handle = o.secondSlot ? st.PromptBox2 : st.MenuBox;
  if (!(OverTheBar(s.input.EditorWindow) || s.input.PasswordPromptActive))
    FKeyBar(s, BarState::Off);

  SavedCursor cursor = SaveCursor(s);
  const int width = o.width;
  // A title longer than the field widens the box so that the whole title shows on the
  // frame (the frame keeps two line characters on each side of it).
  size_t first = title.find_first_not_of(' ');
  int titleLength = first == std::string_view::npos
                        ? 0
                        : static_cast<int>(title.find_last_not_of(' ') - first + 1);
  // Only the box grows for a long title: 40 characters over a 30-column field give w = 42, while
  // LineInput still gets 30.
  int w = std::min(std::max(titleLength + 2, width), 72);
  int x1 = o.placement != Placement::Middle
               ? (36 - w) / 2 + (o.placement == Placement::RightHalf ? 40 : 0)
               : (77 - w) / 2;
  // A wide field over the right half would run off the screen: keep the box and its
  // shadow on it.
  x1 = std::max(std::min(x1, 78 - (w + 5)), 1);
  int y1 = std::max(s.prog.PanelBottomRow - 6, 1);
  int x2 = x1 + w + 5, y2 = y1 + 2;
  // Declared outside the block so that the result outlives the box, which has to be gone before
  // the cursor is restored.
  LineInputResult r;
  {
    Box box(s, handle, {x1, y1, x2, y2},
            {.title = title,
             .fill = SlotColor(st, Slot::DialogFill),
             .frame = SlotColor(st, Slot::DialogFrame)});
    if (s.input.PasswordPromptActive && s.network.NetworkMode &&
        !s.settings.NetworkUserName.empty())
      PutText(s, s.settings.NetworkUserName, y2, x1 + 3, SlotColor(st, Slot::DialogFill));
    if (o.ctrlEnterAsEnter)
      PutMarkedText(s,
                    "\x03^Enter\x03\x01"
                    "Copy only newer files\x01",
                    y2, x1 + 2, BarQuartet(st));

    r = LineInput(s, y1 + 1, x1 + 3, text,
                  {.mode = FieldMode::Prompt,
                   .width = width,
                   .maxLength = o.maxLength,
                   .attr = SlotColor(st, Slot::Entry),
                   .upperCase = o.upperCase,
                   .nameList = o.commandText,
                   .shellNames = o.commandText,
                   .overwrite = o.overwrite,
                   .ctrlEnterAsEnter = o.ctrlEnterAsEnter,
                   .startCursor = o.startCursor,
                   .help = o.help});
    // Even Enter on an empty field can thus cancel. The session flag is written again because
    // LineInput has already recorded its own view of it.
    if (text.empty() && o.emptyCancels) r.cancelled = true;
    s.input.Cancelled = r.cancelled;
  }
  RestoreCursor(s, cursor);
  return {.endKey = r.endKey, .cancelled = r.cancelled, .ctrlEnter = r.ctrlEnter};
}

}  // namespace pellmar::ui
