// Keyboard and idle wait: one-byte key codes, shift-state queries, the stuffed-key queue
// and the key wait that carries all idle work (clock, function-key bar, screen saver).
#pragma once

#include <cstdint>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

// Key codes used across the program.
namespace key {
constexpr uint8_t CtrlA = 1, CtrlB = 2, CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlF = 6, CtrlG = 7,
                  Backspace = 8, Tab = 9, CtrlEnter = 10, CtrlK = 11, CtrlL = 12, Enter = 13,
                  CtrlN = 14, CtrlO = 15, CtrlP = 16, CtrlQ = 17, CtrlR = 18, CtrlS = 19,
                  CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlW = 23, CtrlX = 24, CtrlY = 25,
                  CtrlZ = 26, Esc = 27, CtrlBackslash = 28, CtrlBackspace = 127;
constexpr uint8_t AltEquals = 131, CtrlPgUp = 132, F11 = 133, F12 = 134, ShiftTab = 143;
constexpr uint8_t F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193, F8 = 194,
                  F9 = 195, F10 = 196;
constexpr uint8_t ShiftF1 = 212, ShiftF10 = 221, CtrlF1 = 222, CtrlF2 = 223, CtrlF10 = 231,
                  AltF1 = 232, AltF8 = 239, AltF10 = 241;
constexpr uint8_t Alt9 = 128, Alt0 = 129, AltMinus = 130, Alt1 = 248, Alt7 = 254, Alt8 = 255;
// Codes the program makes itself (key stuffing, the command line's translations).
constexpr uint8_t OtherPanelToggle = 179, Resized = 182;
constexpr uint8_t Home = 199, Up = 200, PgUp = 201, GreyMinus = 202, Left = 203, Right = 205,
                  End = 207, Down = 208, PgDn = 209, Ins = 210, Del = 211;
constexpr uint8_t CtrlLeft = 243, CtrlRight = 244, CtrlEnd = 245, CtrlPgDn = 246, CtrlHome = 247;
}  // namespace key

// Scan-code form of Alt+letter (158 = Alt+A ...; either case), 0 for a character that is not
// a letter.
uint8_t AltLetterCode(char letter);
// The letter or digit of an Alt+letter / Alt+digit / Alt+minus code, 0 otherwise.
char AltCodeChar(uint8_t code);

// Waits for a key without idle work (stuffed keys first). Esc, with Cancelled set, once the
// console is closed or the program is ending.
uint8_t GetKey(Session& s);
bool ShiftState(Session& s, int query);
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
