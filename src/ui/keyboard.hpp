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
constexpr uint8_t ShiftF1 = 212, CtrlF1 = 222, AltF1 = 232;
constexpr uint8_t Home = 199, Up = 200, PgUp = 201, GreyMinus = 202, Left = 203, Right = 205,
                  End = 207, Down = 208, PgDn = 209, Ins = 210, Del = 211;
constexpr uint8_t CtrlLeft = 243, CtrlRight = 244, CtrlEnd = 245, CtrlPgDn = 246, CtrlHome = 247;
}  // namespace key

// Scan-code form of Alt+letter (158 = Alt+A ...), 0 for a character that is not a letter.
uint8_t AltLetterCode(char letter);
// The letter or digit of an Alt+letter / Alt+digit / Alt+minus code, 0 otherwise.
char AltCodeChar(uint8_t code);

uint8_t GetKey(Session& s);
bool ShiftState(Session& s, int query);
void StuffKeys(Session& s, std::string_view codes);
void FlushKeys(Session& s);
int32_t TimeOfDayMs(Session& s);
uint8_t WaitKey(Session& s, bool updateBar);
// True when a key is waiting (stuffed or from the console).
bool KeyPressed(Session& s);
void UpdateClock(Session& s, bool noDisplay);
// Matches multi-key command sequences (the editor); table entries: length byte n, n-1 key
// bytes, one command byte; a length byte 0 ends the table.
uint8_t ReadCommand(Session& s, const uint8_t* table, uint16_t& keyWord);

}  // namespace pellmar::ui
