// Keyboard and idle wait: one-byte key codes, shift-state queries, the stuffed-key queue
// and the key wait that carries all idle work (clock, function-key bar, screen saver).
#pragma once

#include <cstdint>
#include <string_view>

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

// Scan-code form of Alt+letter (158 = Alt+A ...; either case), 0 for a character that is not
// a letter.
uint8_t AltLetterCode(char letter);
// The letter or digit of an Alt+letter / Alt+digit / Alt+minus code, 0 otherwise.
char AltCodeChar(uint8_t code);

// Waits for a key without idle work (stuffed keys first). Esc, with Cancelled set, once the
// console is closed or the program is ending.
uint8_t GetKey(Session& s);
bool ShiftState(Session& s, ShiftQuery query);
void StuffKeys(Session& s, std::string_view codes);
void FlushKeys(Session& s);
int32_t TimeOfDayMs(Session& s);
// Waits for a key doing the idle work. Returns Esc with Cancelled (and InputClosed) set at
// once when the console is closed or the program is ending; returns Resized (182) when the
// terminal changed size while EndOnResize is set (ResizePending is set either way).
uint8_t WaitKey(Session& s, bool updateBar);
// True when a key is waiting (stuffed or from the console).
bool KeyPressed(Session& s);
void UpdateClock(Session& s, bool noDisplay);
// Matches multi-key command sequences (the editor); table entries: length byte n, n-1 key
// bytes, one command byte; a length byte 0 ends the table. An extended key is the bytes 0
// and its scan code. Returns the command byte, 1 for an ordinary character (in the low byte
// of keyWord), 0 for no command. keyWord is the last key as character (low) and scan code
// (high; codes of 128 and more count as extended keys). When the console is closed the key
// read is Esc, with Cancelled set.
uint8_t ReadCommand(Session& s, const uint8_t* table, uint16_t& keyWord);

}  // namespace pellmar::ui
