// Keyboard and idle wait. Keys arrive from the console already as one-byte key codes with
// the shift flags held at the time; the stuffed queue (at most 15 keys, like the BIOS
// type-ahead buffer) is read before the console. The waits block on the console with a
// short timeout so that the clock, the key bar and the screen saver keep running without
// spinning the processor.
#include "ui/keyboard.hpp"

#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

constexpr int WaitSliceMs = 200;  // one idle cycle while no key comes
constexpr size_t StuffLimit = 15;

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
  if (ShiftState(s, ShiftQuery::CtrlAlt)) {
    in.SaverRequested = true;
  } else if (!in.FullDosScreen && followBar) {
    FollowShiftKeys(s);
  }
  UpdateClock(s, false);

  Cycle result = Cycle::Nothing;
  if (s.console.TakeResize()) {
    in.ResizePending = true;
    in.ResizeUnanswered = true;
  }
  // A resize that came while a dialog had the keyboard counts as soon as the panels'
  // command line waits again.
  if (in.ResizeUnanswered && in.EndOnResize) {
    in.ResizeUnanswered = false;
    return Cycle::Resized;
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
      s.hooks.RunScreenSaver(s);
      in.SaverRequested = false;
    }
  }
  return result;
}

}  // namespace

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

bool ShiftState(Session& s, ShiftQuery query) {
  uint8_t f = s.console.ShiftFlags();
  bool ctrl = (f & platform::ShiftCtrl) != 0;
  bool alt = (f & platform::ShiftAlt) != 0;
  bool shift = (f & (platform::ShiftLeft | platform::ShiftRight)) != 0;
  switch (query) {
    case ShiftQuery::Ctrl:
      return ctrl;
    case ShiftQuery::Alt:
      return alt;
    case ShiftQuery::Shift:
      return shift;
    case ShiftQuery::RightShift:
      return (f & platform::ShiftRight) != 0;
    case ShiftQuery::LeftShift:
      return (f & platform::ShiftLeft) != 0;
    case ShiftQuery::CtrlAlt:
      return ctrl && alt;
    case ShiftQuery::CtrlShift:
      return ctrl && shift;
    case ShiftQuery::AltShift:
      return alt && shift;
    case ShiftQuery::CapsLock:
      return (f & platform::ShiftCapsLock) != 0;
    case ShiftQuery::NumLock:
      return (f & platform::ShiftNumLock) != 0;
    case ShiftQuery::ScrollLock:
      return (f & platform::ShiftScrollLock) != 0;
  }
  return false;
}

void StuffKeys(Session& s, std::string_view codes) {
  auto& q = s.input.Stuffed;
  for (size_t i = 0; i < codes.size() && i < StuffLimit; ++i) {
    if (q.size() >= StuffLimit) break;  // the buffer is full: this key and the rest are lost
    q.push_back({static_cast<uint8_t>(codes[i]), 0});
  }
}

void StuffKeys(Session& s, std::initializer_list<uint8_t> codes) {
  std::string text;
  for (uint8_t c : codes) text += static_cast<char>(c);
  StuffKeys(s, text);
}

void StuffForOtherPanel(Session& s, uint8_t key) {
  StuffKeys(s, {key::SwitchPanels, key, key::SwitchPanels});
}

void FlushKeys(Session& s) {
  s.input.Stuffed.clear();
  s.input.HavePeeked = false;
  s.console.FlushInput();
}

int32_t TimeOfDayMs(Session& s) { return s.clock.TimeOfDayMs(); }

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
  in.BarStateShown.reset();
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
  platform::LocalTime t = s.clock.Local();
  in.DateText = TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + "-" + TwoDigits(t.Year % 100);
  in.TimeText = TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
  if (in.FullDosScreen || in.PasswordPromptActive || noDisplay) return;
  // In network mode a log changed since the user last read it shows as a check mark in
  // place of the separator (not while the setup menu or an editor window is open).
  std::string separator = ":";
  if (s.network.NetworkMode && !s.screen.SetupMenuMode && !in.EditorWindow &&
      config::LogNewerThanRead(s.network, s.settings)) {
    separator = "\xFB";
    if (s.hooks.NetworkLogNotice) s.hooks.NetworkLogNotice(s);
  }
  if (!s.settings.ShowClock) return;
  std::string clock = "\x01" + TwoDigits(t.Hour);
  if (t.Second % 2 == 0) {
    clock += "\x01" + separator + "\x01";
  } else {
    clock += separator;
  }
  clock += TwoDigits(t.Minute);
  s.screen.MarkAttrs[0] = SlotColor(s.screen, Slot::Clock);
  // With the left panel off, column 1 is the DOS screen: a clock written there would stay
  // behind as a stale time when the panels come down, so it goes on the right panel's frame.
  int column = in.EditorWindow ? 76 : s.panel[1].Visible ? 1 : 41;
  PutMarkedText(s, clock, 1, column, s.screen.MarkAttrs);
  s.screen.MarkAttrs[0] = SlotColor(s.screen, Slot::CursorBar);
}

namespace {

// The second key of a pair: letters in upper case, then the Ctrl form of "@" .. "_".
uint8_t SecondKey(uint8_t code) {
  code = platform::DosUpper(code);
  if (code >= 'A' && code <= '_') code = static_cast<uint8_t>(code - 64);
  return code;
}

}  // namespace

uint8_t ReadCommand(Session& s, std::span<const CommandRow> table, uint16_t& keyWord) {
  auto& in = s.input;
  uint8_t first = 0;  // the first key of a pair, once one matched
  in.InputClosed = false;
  in.BarStateShown.reset();
  in.LastActivity = TimeOfDayMs(s);
  for (;;) {
    platform::KeyPress k;
    Cycle c;
    do {
      c = IdleCycle(s, !OverTheBar(in.EditorWindow), false, k);
    } while (c == Cycle::Nothing || c == Cycle::Resized);
    uint8_t code = c == Cycle::Closed ? ClosedKey(s) : k.Code;
    if (c != Cycle::Closed) in.LastShift = k.Shift;
    in.LastKeyChar = c != Cycle::Closed && k.Char;
    keyWord = code >= 128 && !in.LastKeyChar ? static_cast<uint16_t>((code - 128) << 8) : code;

    if (first != 0) {
      for (const CommandRow& row : table)
        if (row.Keys[0] == first && row.Keys[1] != 0 && SecondKey(row.Keys[1]) == SecondKey(code))
          return row.Command;
      return 0;
    }
    // A typed character of 128 or more is never one of the table's extended keys.
    if (in.LastKeyChar) return 1;
    bool prefix = false;
    for (const CommandRow& row : table) {
      if (row.Keys[0] != code) continue;
      if (row.Keys[1] == 0) return row.Command;
      prefix = true;
      break;
    }
    if (prefix && c != Cycle::Closed) {
      first = code;
      continue;
    }
    if (code >= 32 && code != 127 && code < 128) return 1;
    return 0;
  }
}

}  // namespace pellmar::ui
