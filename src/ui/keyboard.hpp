// Keyboard and idle wait: one-byte key codes, shift-state queries, the stuffed-key queue
// and the key wait that carries all idle work (clock, function-key bar, screen saver).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/key_names.hpp"
#include "platform/keys.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

// The key codes (platform/keys.hpp) under the toolkit's name.
namespace key = ::pellmar::key;

// What ShiftState asks about the Shift, Ctrl and Alt keys and the lock states.
enum class ShiftQuery : uint8_t {
  Ctrl,
  Alt,
  Shift,  // either Shift key
  RightShift,
  LeftShift,
  CtrlAlt,
  CtrlShift,
  AltShift,
  CapsLock,
  NumLock,
  ScrollLock,
};

// Alt with a letter, and the letter of an Alt code (platform/key_names.hpp).
using platform::AltCodeChar;
using platform::AltLetterCode;

// Waits for a key without idle work (stuffed keys first). Esc, with Cancelled set, once the
// console is closed or the program is ending.
uint8_t GetKey(Session& s);
bool ShiftState(Session& s, ShiftQuery query);
void StuffKeys(Session& s, std::string_view codes);
void StuffKeys(Session& s, std::initializer_list<uint8_t> codes);
// Has the other panel carry out key: stuffs "switch panels, key, switch panels".
void StuffForOtherPanel(Session& s, uint8_t key);
void FlushKeys(Session& s);
int32_t TimeOfDayMs(Session& s);
// Waits for a key doing the idle work. Returns Esc with Cancelled (and InputClosed) set at
// once when the console is closed or the program is ending; returns Resized (182) when the
// terminal changed size while EndOnResize is set (ResizePending is set either way).
uint8_t WaitKey(Session& s, bool updateBar);
// True when a key is waiting (stuffed or from the console).
bool KeyPressed(Session& s);
void UpdateClock(Session& s, bool noDisplay);
// One row of a command key table (the editor's): one key, or two keys typed one after the
// other, and the command they give. The second key of a pair is read without regard to
// case or Ctrl: {CtrlK, 'B'} is Ctrl+K followed by B, b or Ctrl+B.
struct CommandRow {
  std::array<uint8_t, 2> Keys;  // a second key of 0: a one-key row
  uint8_t Command;
};

// Reads keys, doing the idle work, until they form a row of the table (searched in
// order). Returns the row's command, 1 for an ordinary character (in the low byte of
// keyWord), 0 for no command. keyWord is the last key as character (low) and scan code
// (high; codes of 128 and more count as extended keys). When the console is closed the key
// read is Esc, with Cancelled set.
uint8_t ReadCommand(Session& s, std::span<const CommandRow> table, uint16_t& keyWord);

}  // namespace pellmar::ui
