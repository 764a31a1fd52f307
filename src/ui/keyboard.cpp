// Keyboard and idle wait. Keys arrive from the console already as one-byte key codes with
// the shift flags held at the time; the stuffed queue (at most 15 keys, like the BIOS
// type-ahead buffer) is read before the console. The waits block on the console with a
// short timeout so that the clock, the key bar and the screen saver keep running without
// spinning the processor.
#include "ui/keyboard.hpp"

#include <vector>

#include "core/session.hpp"
#include "lists/screen_saver.hpp"
#include "platform/host.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

constexpr int WaitSliceMs = 200;  // one idle cycle while no key comes
constexpr size_t StuffLimit = 15;

// Letters in keyboard order with the scan code of the first of each row.
struct LetterRow {
  const char* Letters;
  uint8_t FirstCode;
};
constexpr LetterRow LetterRows[] = {{"QWERTYUIOP", 144}, {"ASDFGHJKL", 158}, {"ZXCVBNM", 172}};

// Takes a key that is already there: stuffed first, then one read ahead from the console.
bool TakeWaitingKey(Session& s, platform::KeyPress& k) {
  auto& in = s.input;
  if (!in.Stuffed.empty()) {
    k = in.Stuffed.front();
    in.Stuffed.pop_front();
    return true;
  }
  if (in.HavePeeked) {
    k = in.Peeked;
    in.HavePeeked = false;
    return true;
  }
  return false;
}

bool EndOfInput(Session& s) { return s.prog.Ending || s.console.Closed(); }

uint8_t ClosedKey(Session& s) {
  s.input.Cancelled = true;
  s.input.InputClosed = true;
  s.input.LastShift = 0;
  return key::Esc;
}

// What one idle cycle found.
enum class Cycle { Nothing, Key, Closed, Resized };

// One pass of the idle work around a short wait for a key. followBar: let the bar follow
// the shift keys; passwordShortcut: the idle timeout answers Enter while a password is typed.
Cycle IdleCycle(Session& s, bool followBar, bool passwordShortcut, platform::KeyPress& k) {
  auto& in = s.input;
  if (s.prog.Ending) return Cycle::Closed;
  if (ShiftState(s, 5)) {
    in.SaverRequested = true;
  } else if (!in.FullDosScreen && followBar) {
    FollowShiftKeys(s);
  }
  UpdateClock(s, false);

  Cycle result = Cycle::Nothing;
  if (s.console.TakeResize()) {
    in.ResizePending = true;
    if (in.EndOnResize) return Cycle::Resized;
  }
  if (TakeWaitingKey(s, k)) {
    result = Cycle::Key;
  } else if (s.console.Closed()) {
    return Cycle::Closed;
  } else {
    Present(s);
    if (s.console.ReadKey(k, WaitSliceMs)) result = Cycle::Key;
  }

  int32_t now = TimeOfDayMs(s);
  int minutes = s.settings.ScreenSaverMinutes;
  if ((minutes > 0 || in.SaverRequested) &&
      (static_cast<int32_t>(now - in.LastActivity) > minutes * 60000 || in.SaverRequested)) {
    in.LastActivity = now;
    if (passwordShortcut && in.PasswordPromptActive) {
      k = {key::Enter, 0};
      result = Cycle::Key;
    } else {
      lists::RunScreenSaver(s);
      in.SaverRequested = false;
    }
  }
  return result;
}

}  // namespace

uint8_t AltLetterCode(char letter) {
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  for (const auto& row : LetterRows) {
    for (int i = 0; row.Letters[i] != 0; ++i) {
      if (row.Letters[i] == up) return static_cast<uint8_t>(row.FirstCode + i);
    }
  }
  return 0;
}

char AltCodeChar(uint8_t code) {
  for (const auto& row : LetterRows) {
    for (int i = 0; row.Letters[i] != 0; ++i) {
      if (row.FirstCode + i == code) return row.Letters[i];
    }
  }
  if (code >= key::Alt1 && code <= key::Alt8) return static_cast<char>('1' + (code - key::Alt1));
  if (code == key::Alt9) return '9';
  if (code == key::Alt0) return '0';
  if (code == key::AltMinus) return '-';
  return 0;
}

uint8_t GetKey(Session& s) {
  platform::KeyPress k;
  if (s.prog.Ending) return ClosedKey(s);
  if (!TakeWaitingKey(s, k)) {
    for (;;) {
      if (EndOfInput(s)) return ClosedKey(s);
      Present(s);
      if (s.console.ReadKey(k, WaitSliceMs)) break;
    }
  }
  s.input.LastShift = k.Shift;
  s.input.LastKeyChar = k.Char;
  return k.Code;
}

bool ShiftState(Session& s, int query) {
  uint8_t f = s.console.ShiftFlags();
  bool ctrl = (f & platform::ShiftCtrl) != 0;
  bool alt = (f & platform::ShiftAlt) != 0;
  bool shift = (f & (platform::ShiftLeft | platform::ShiftRight)) != 0;
  switch (query) {
    case 0:
      return ctrl;
    case 1:
      return alt;
    case 2:
      return shift;
    case 3:
      return (f & platform::ShiftRight) != 0;
    case 4:
      return (f & platform::ShiftLeft) != 0;
    case 5:
      return ctrl && alt;
    case 6:
      return ctrl && shift;
    case 7:
      return alt && shift;
    case 8:
      return (f & platform::ShiftCapsLock) != 0;
    case 9:
      return (f & platform::ShiftNumLock) != 0;
    case 10:
      return (f & platform::ShiftScrollLock) != 0;
    default:
      return false;
  }
}

void StuffKeys(Session& s, std::string_view codes) {
  auto& q = s.input.Stuffed;
  for (size_t i = 0; i < codes.size() && i < StuffLimit; ++i) {
    if (q.size() >= StuffLimit) break;  // the buffer is full: this key and the rest are lost
    q.push_back({static_cast<uint8_t>(codes[i]), 0});
  }
}

void FlushKeys(Session& s) {
  s.input.Stuffed.clear();
  s.input.HavePeeked = false;
  s.console.FlushInput();
}

int32_t TimeOfDayMs(Session&) { return platform::TimeOfDayMs(); }

bool KeyPressed(Session& s) {
  auto& in = s.input;
  if (!in.Stuffed.empty() || in.HavePeeked) return true;
  if (s.console.ReadKey(in.Peeked, 0)) in.HavePeeked = true;
  return in.HavePeeked;
}

uint8_t WaitKey(Session& s, bool updateBar) {
  auto& in = s.input;
  in.InputClosed = false;
  in.BarForceRedraw = true;
  in.BarStateShown = 0;
  in.LastActivity = TimeOfDayMs(s);
  platform::KeyPress k;
  Cycle c;
  do {
    c = IdleCycle(s, updateBar, true, k);
  } while (c == Cycle::Nothing);
  in.BarForceRedraw = false;
  if (c == Cycle::Closed) return ClosedKey(s);
  if (c == Cycle::Resized) {
    in.LastShift = 0;
    return key::Resized;
  }
  in.LastShift = k.Shift;
  in.LastKeyChar = k.Char;
  return k.Code;
}

void UpdateClock(Session& s, bool noDisplay) {
  auto& in = s.input;
  platform::LocalTime t = platform::Now();
  in.DateText = TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + "-" + TwoDigits(t.Year % 100);
  in.TimeText = TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
  if (in.FullDosScreen || in.PasswordPromptActive || noDisplay) return;
  // In network mode a log changed since the user last read it shows as a check mark in
  // place of the separator (not while the setup menu or an editor window is open).
  std::string separator = ":";
  if (s.network.NetworkMode && !s.screen.SetupMenuMode && in.EditorWindowKind == 0 &&
      s.network.CurrentLogStamp > s.settings.LastLogStamp)
    separator = "\xFB";
  if (!s.settings.ShowClock) return;
  std::string clock = "\x01" + TwoDigits(t.Hour);
  if (t.Second % 2 == 0) {
    clock += "\x01" + separator + "\x01";
  } else {
    clock += separator;
  }
  clock += TwoDigits(t.Minute);
  s.screen.MarkAttrs[0] = Slot(s.screen, 5);
  // With the left panel off, column 1 is the DOS screen: a clock written there would stay
  // behind as a stale time when the panels come down, so it goes on the right panel's frame.
  int column = in.EditorWindowKind > 0 ? 76 : s.panel[1].Visible ? 1 : 41;
  PutMarkedText(s, clock, 1, column, s.screen.MarkAttrs);
  s.screen.MarkAttrs[0] = Slot(s.screen, 0);
}

uint8_t ReadCommand(Session& s, const uint8_t* table, uint16_t& keyWord) {
  auto& in = s.input;
  std::vector<uint8_t> seq;
  in.InputClosed = false;
  in.BarStateShown = 0;
  in.LastActivity = TimeOfDayMs(s);
  for (;;) {
    platform::KeyPress k;
    Cycle c;
    do {
      c = IdleCycle(s, in.EditorWindowKind < 3, false, k);
    } while (c == Cycle::Nothing || c == Cycle::Resized);
    uint8_t code = c == Cycle::Closed ? ClosedKey(s) : k.Code;
    if (c != Cycle::Closed) in.LastShift = k.Shift;
    in.LastKeyChar = c != Cycle::Closed && k.Char;

    if (in.LastKeyChar) {
      // A typed character of 128 or more: never an extended key.
      keyWord = code;
      seq.push_back(code);
    } else if (code >= 128) {
      keyWord = static_cast<uint16_t>((code - 128) << 8);
      seq.push_back(0);
      seq.push_back(static_cast<uint8_t>(code - 128));
    } else {
      keyWord = code;
      uint8_t ch = code;
      if (!seq.empty()) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
        if (ch >= 'A' && ch <= '_') ch = static_cast<uint8_t>(ch - 64);
      }
      seq.push_back(ch);
    }

    bool prefix = false;
    for (const uint8_t* e = table; *e != 0; e += *e + 1) {
      size_t keys = static_cast<size_t>(*e - 1);
      if (keys < seq.size()) continue;  // shorter entries matched (or failed) at an earlier key
      bool match = true;
      for (size_t i = 0; i < seq.size() && match; ++i) match = e[1 + i] == seq[i];
      if (!match) continue;
      if (keys == seq.size()) return e[*e];
      prefix = true;
      break;
    }
    if (prefix && c != Cycle::Closed) continue;
    if (seq.size() == 1 && seq[0] >= 32 && seq[0] != 127) return 1;
    return 0;
  }
}

}  // namespace pellmar::ui
