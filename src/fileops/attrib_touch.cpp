// The Attrib command (attribute toggles, hiding and unhiding a directory) and the Touch
// command (a file's date or time of day).
#include <cstdio>

#include "fileops/command_helpers.hpp"
#include "fileops/copy_engine.hpp"
#include "fileops/file_commands.hpp"
#include "panels/cursor.hpp"
#include "panels/tags.hpp"
#include "platform/host.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::fileops {

namespace {

// Toggles only the hidden state of one directory. The old attributes decide the wording and
// direction of the question, and the result is judged by reading the directory entry back, so
// before and after must both be known for the message at the end to be right.
void HideOrUnhide(Session& s, panels::FileEntry& e) {
  const std::string path = DirOf(s, s.prog.ActivePanel) + NameOf(e);
  if (!EntryStillThere(s, path, e)) {
    ui::ShowMessage(s, ui::Msg::AttributeItem);
    return;
  }
  uint8_t before = 0;
  // If the attributes can't be read, the panel's own copy stands in, so the question can still be
  // asked.
  if (s.dos.GetAttr(path, before) != platform::DosOk) before = static_cast<uint8_t>(e.Attr);
  bool hide = !(before & platform::AttrHidden);
  if (!ui::AskYesNo(
          s, std::string(hide ? "H" : "Unh") + "ide directory?",
          {.placement = ui::OverPanel(s.prog.ActivePanel), .help = ui::Help::HideDirectory})) {
    s.input.Cancelled = true;
    return;
  }
  // Whether it worked is read back from the directory below.
  (void)s.dos.SetAttr(path, 0);
  // All attributes were cleared first, so hiding leaves hidden as the one bit requested, and
  // unhiding stops at the cleared state.
  if (hide) (void)s.dos.SetAttr(path, platform::AttrHidden);
  platform::SearchRec rec;
  uint8_t after = before;
  // After starts out equal to before, so a failed search counts as no change and brings up the
  // message.
  if (s.dos.FindFirst(path, 0x37, rec) == platform::DosOk) after = rec.Attr;
  e.Attr = after;
  if (after == before) ui::ShowMessage(s, ui::Msg::AttributeItem);
  if (SameDirectories(s)) s.loop.ReloadOther = true;
  s.ActiveP().FullRedraw = true;
}

}  // namespace

// Works on the tagged entries, or on the one under the cursor when nothing is tagged. An untagged
// directory goes to HideOrUnhide instead of the menu; the menu's choice becomes one bit that is
// flipped in each file separately, so a mixed set stays mixed.
void AttribCommand(Session& s) {
  ui::FKeyBar(s, ui::BarState::Plain);
  // The loop below stops on this flag, so one left over from an earlier command must not end it at
  // once.
  s.input.Cancelled = false;
  panels::PanelState& p = s.ActiveP();
  bool tagged = panels::CountTagged(p).Any;
  panels::FileEntry* cur = CurrentEntry(s);
  // The parent entry is refused only without tags, because with tags the cursor's entry doesn't
  // decide what is changed.
  if (!cur || (!tagged && panels::IsParent(*cur)) || panels::IsPlaceholder(*cur)) {
    ui::Click(s);
    return;
  }
  if (!tagged && panels::IsDirectory(*cur)) {
    HideOrUnhide(s, *cur);
    return;
  }
  uint8_t choice = AskChoice(
      s, std::string("Attribute file") + (tagged ? "s" : "") + "?",
      {"Archive toggle", "Readonly toggle", "System toggle", "Hidden toggle", "Clear all"},
      static_cast<uint8_t>(s.fileops.LastAttribChoice), s.prog.ActivePanel, ui::Help::Attrib);
  // Zero means no choice was made; the remembered choice then stays as it was.
  if (!choice) return;
  s.fileops.LastAttribChoice = static_cast<char>(choice);
  uint8_t bit = 0;
  switch (choice) {
    case 'A':
      bit = platform::AttrArchive;
      break;
    case 'R':
      bit = platform::AttrReadOnly;
      break;
    case 'S':
      bit = platform::AttrSystem;
      break;
    case 'H':
      bit = platform::AttrHidden;
      break;
    // No bit is needed here, since the loop writes 0 for this choice.
    case 'C':
      break;
    default:
      return;
  }
  const std::string dir = DirOf(s, s.prog.ActivePanel);
  std::vector<int> set = OperationSet(s, tagged);
  for (int i : set) {
    if (s.input.Cancelled) break;
    panels::FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
    panels::MoveCursorTo(s, s.prog.ActivePanel, i);
    // 0x27 covers read-only, hidden, system and archive, the bits this command may change. A file
    // with 0x21 becomes 0x01 after the archive toggle (0x20) and 0 after Clear all.
    uint8_t old = static_cast<uint8_t>(e.Attr & 0x27);
    uint8_t now = choice == 'C' ? 0 : static_cast<uint8_t>(old ^ bit);
    if (EntryStillThere(s, dir + NameOf(e), e) &&
        s.dos.SetAttr(dir + NameOf(e), now) == platform::DosOk) {
      // Bits outside 0x27 are carried over in the panel's copy. The tag goes only on success, so
      // entries that failed remain tagged for another try.
      e.Attr = static_cast<uint16_t>((e.Attr & ~0x27) | now);
      e.Tagged = false;
      if (SameDirectories(s)) s.loop.ReloadOther = true;
    } else {
      ui::ShowMessage(s, ui::Msg::AttributeItem);
    }
  }
  p.FullRedraw = true;
}

// ---- Touch -----------------------------------------------------------------------------

std::string DateText(const platform::DosDateTime& t) {
  // The layout is the one ParseTouchAnswer reads back, month first: 7 March 1995 gives 03-07-1995.
  // The remainders bound each number's width, so the text fits the buffer.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.Month % 100, t.Day % 100, t.Year % 10000);
  return buf;
}

std::string TimeText(const platform::DosDateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hour % 100, t.Minute % 100, t.Second % 100);
  return buf;
}

namespace {

// Reads exactly n decimal digits starting at position at. The length is tested first, so no index
// runs past the end; on a non-digit, value holds a partial number and must not be used.
bool Digits(const std::string& t, size_t at, size_t n, int& value) {
  if (t.size() < at + n) return false;
  value = 0;
  for (size_t k = at; k < at + n; ++k) {
    if (t[k] < '0' || t[k] > '9') return false;
    value = value * 10 + (t[k] - '0');
  }
  return true;
}

// The month must be 1 to 12, as it indexes the table. Century years are leap only when divisible
// by 400: February has 29 days in 2000 but 28 in 2100.
int DaysIn(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// Fills in only the date or only the time fields of t, and only once the whole answer has passed.
// Lengths and digit positions are fixed; the characters at positions 2 and 5 are not looked at, so
// 03/07/1995 reads like 03-07-1995.
bool ParseTouchAnswer(const std::string& text, bool date, platform::DosDateTime& t) {
  if (date) {
    int m, d, y;
    if (text.size() != 10 || !Digits(text, 0, 2, m) || !Digits(text, 3, 2, d) ||
        !Digits(text, 6, 4, y))
      return false;
    // DOS stamps hold the year as 7 bits counted from 1980, hence the end at 2107. The month test
    // comes before DaysIn, which relies on it.
    if (m < 1 || m > 12 || y < 1980 || y > 2107 || d < 1 || d > DaysIn(m, y)) return false;
    t.Month = m;
    t.Day = d;
    t.Year = y;
    return true;
  }
  int h, mi, se;
  if (text.size() != 8 || !Digits(text, 0, 2, h) || !Digits(text, 3, 2, mi) ||
      !Digits(text, 6, 2, se))
    return false;
  // Digits accepts no sign, so only upper limits need testing.
  if (h > 23 || mi > 59 || se > 59) return false;
  t.Hour = h;
  t.Minute = mi;
  t.Second = se;
  return true;
}

// Asks once for a date or time and applies it to the whole set. Each file's own stamp is read
// first and only the chosen half replaced, so changing the date keeps every file's time of day.
void TouchCommand(Session& s) {
  panels::PanelState& p = s.ActiveP();
  bool tagged = panels::CountTagged(p).Any;
  panels::FileEntry* cur = CurrentEntry(s);
  if (!cur || (!tagged && panels::IsDirectory(*cur))) {
    ui::Click(s);
    return;
  }
  uint8_t choice = AskChoice(s, std::string("Change file") + (tagged ? "s" : "") + "?",
                             {"Date", "Time"}, static_cast<uint8_t>(s.fileops.LastTouchChoice),
                             s.prog.ActivePanel, ui::Help::Touch);
  if (choice != 'D' && choice != 'T') return;
  s.fileops.LastTouchChoice = static_cast<char>(choice);
  bool date = choice == 'D';
  const std::string dir = DirOf(s, s.prog.ActivePanel);

  platform::DosDateTime shown;
  // Several files have no common stamp to offer, so the current time is proposed.
  if (tagged) {
    platform::LocalTime now = s.clock.Local();
    shown = {now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second};
  } else {
    int h = -1;
    uint32_t stamp = cur->Time;
    if (s.dos.Open(dir + NameOf(*cur), s.prog.ReadShareMode, h) == platform::DosOk) {
      // A failed read may have altered stamp, so the panel's value is put back.
      if (s.dos.GetFileTime(h, stamp) != platform::DosOk) stamp = cur->Time;
      (void)s.dos.Close(h);  // read only
    }
    shown = platform::UnpackTime(stamp);
  }
  std::string answer = date ? DateText(shown) : TimeText(shown);
  // The widths match the texts of DateText (10) and TimeText (8).
  ui::PromptResult asked = ui::PromptBox(s, date ? " Date " : " Time ", answer,
                                         {.width = date ? 10 : 8,
                                          .overwrite = true,
                                          .placement = ui::OverPanel(s.prog.ActivePanel),
                                          .help = ui::Help::Touch});
  if (asked.cancelled) return;
  platform::DosDateTime typed;
  // ParseTouchAnswer tests the exact length, so surrounding blanks must go first.
  answer = ui::Trim(answer);
  if (!ParseTouchAnswer(answer, date, typed)) {
    // Not a calendar date or a time of day: nothing is changed.
    ui::ShowMessage(s, ui::Msg::ChangeFile);
    return;
  }
  std::vector<int> set = OperationSet(s, tagged);
  for (int i : set) {
    if (s.input.Cancelled) break;
    panels::FileEntry& e = p.Entries[static_cast<size_t>(i - 1)];
    panels::MoveCursorTo(s, s.prog.ActivePanel, i);
    const std::string path = dir + NameOf(e);
    int h = -1;
    uint32_t stamp = 0;
    bool ok =
        EntryStillThere(s, path, e) && s.dos.Open(path, s.prog.ReadShareMode, h) == platform::DosOk;
    if (ok) {
      ok = s.dos.GetFileTime(h, stamp) == platform::DosOk;
      platform::DosDateTime t = platform::UnpackTime(stamp);
      if (date) {
        t.Month = typed.Month, t.Day = typed.Day, t.Year = typed.Year;
      } else {
        t.Hour = typed.Hour, t.Minute = typed.Minute, t.Second = typed.Second;
      }
      stamp = platform::PackTime(t);
      // If the stamp can't be set through the open handle, it is tried by path, and that result
      // decides.
      if (ok && s.dos.SetFileTime(h, stamp) != platform::DosOk)
        ok = s.dos.SetPathTime(path, stamp) == platform::DosOk;
      // A failed close counts as a failed change, so the panel's copy of the time isn't updated.
      if (s.dos.Close(h) != platform::DosOk) ok = false;
    }
    if (ok) {
      e.Time = stamp;
      s.loop.ReloadActive = true;
      if (SameDirectories(s)) s.loop.ReloadOther = true;
    } else {
      ui::ShowMessage(s, ui::Msg::ChangeFile);
    }
  }
  p.FullRedraw = true;
}

}  // namespace pellmar::fileops
