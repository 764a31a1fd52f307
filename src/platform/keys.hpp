// The key codes of the program: one byte per key, shared by the key decoder, the toolkit,
// the panels and the tests. A plain key gives its character code (Ctrl+letter 1 to 26,
// Esc 27, Ctrl+\ 28); an extended key gives its scan code plus 128, so a character above
// 127 typed directly reads the same as the extended key of that code. The last section
// holds the command codes the program makes itself, by key stuffing or in the command
// line's translations; two of them are the codes of real keys (F2 and grey minus).
#pragma once

#include <cstdint>

namespace pellmar::key {

// Control characters.
constexpr uint8_t CtrlA = 1, CtrlB = 2, CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlF = 6, CtrlG = 7,
                  Backspace = 8, Tab = 9, CtrlEnter = 10, CtrlK = 11, CtrlL = 12, Enter = 13,
                  CtrlN = 14, CtrlO = 15, CtrlP = 16, CtrlQ = 17, CtrlR = 18, CtrlS = 19,
                  CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlW = 23, CtrlX = 24, CtrlY = 25,
                  CtrlZ = 26, Esc = 27, CtrlBackslash = 28, CtrlRightBracket = 29, CtrlCaret = 30,
                  CtrlUnderscore = 31, Space = 32, CtrlBackspace = 127;
constexpr uint8_t CtrlJ = CtrlEnter, CtrlH = Backspace, CtrlI = Tab, CtrlM = Enter,
                  CtrlLeftBracket = Esc;

// Alt with a digit, minus, equals and punctuation.
constexpr uint8_t Alt9 = 128, Alt0 = 129, AltMinus = 130, AltEquals = 131;
constexpr uint8_t Alt1 = 248, Alt2 = 249, Alt3 = 250, Alt4 = 251, Alt5 = 252, Alt6 = 253,
                  Alt7 = 254, Alt8 = 255;
constexpr uint8_t AltLeftBracket = 154, AltRightBracket = 155, AltEnter = 156, AltSemicolon = 167,
                  AltQuote = 168, AltBacktick = 169, AltStar = 183, AltSpace = 185;
// Scan codes that no key of a PC keyboard sends with Alt on every layout; the panel key
// table gives them meanings of their own (below).
constexpr uint8_t Scan157 = 157, Scan184 = 184, Scan186 = 186, Scan197 = 197;

// Alt with a letter: the three letter rows of the keyboard.
constexpr uint8_t AltQ = 144, AltW = 145, AltE = 146, AltR = 147, AltT = 148, AltY = 149,
                  AltU = 150, AltI = 151, AltO = 152, AltP = 153;
constexpr uint8_t AltA = 158, AltS = 159, AltD = 160, AltF = 161, AltG = 162, AltH = 163,
                  AltJ = 164, AltK = 165, AltL = 166;
constexpr uint8_t AltZ = 172, AltX = 173, AltC = 174, AltV = 175, AltB = 176, AltN = 177,
                  AltM = 178;

// Function keys: F1 .. F10 and their Shift, Ctrl and Alt forms are runs of ten codes.
constexpr uint8_t F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193, F8 = 194,
                  F9 = 195, F10 = 196;
constexpr uint8_t ShiftF1 = 212, ShiftF2 = 213, ShiftF3 = 214, ShiftF4 = 215, ShiftF5 = 216,
                  ShiftF6 = 217, ShiftF7 = 218, ShiftF8 = 219, ShiftF9 = 220, ShiftF10 = 221;
constexpr uint8_t CtrlF1 = 222, CtrlF2 = 223, CtrlF3 = 224, CtrlF4 = 225, CtrlF5 = 226,
                  CtrlF6 = 227, CtrlF7 = 228, CtrlF8 = 229, CtrlF9 = 230, CtrlF10 = 231;
constexpr uint8_t AltF1 = 232, AltF2 = 233, AltF3 = 234, AltF4 = 235, AltF5 = 236, AltF6 = 237,
                  AltF7 = 238, AltF8 = 239, AltF9 = 240, AltF10 = 241;
// F11 and F12 with their Shift, Ctrl and Alt forms: 133 .. 140 (the hotkey codes).
constexpr uint8_t F11 = 133, F12 = 134, ShiftF11 = 135, ShiftF12 = 136, CtrlF11 = 137,
                  CtrlF12 = 138, AltF11 = 139, AltF12 = 140;
// Ctrl+Shift+F1 .. F10: the command line turns Ctrl+F1 .. F10 into these while Ctrl and
// Shift are held; they share their codes with F11 and F12.
constexpr uint8_t CtrlShiftF1 = 133, CtrlShiftF10 = 142;

// Cursor and editing keys.
constexpr uint8_t Home = 199, Up = 200, PgUp = 201, GreyMinus = 202, Left = 203, Right = 205,
                  End = 207, Down = 208, PgDn = 209, Ins = 210, Del = 211;
constexpr uint8_t CtrlPgUp = 132, ShiftTab = 143, CtrlLeft = 243, CtrlRight = 244, CtrlEnd = 245,
                  CtrlPgDn = 246, CtrlHome = 247;

// The Alt codes of the panel key table by what they do there: the panel's display width
// and attribute column, a rescan, the tag inversion for the left or the right panel, and
// the other ways to the sort and filter dialogs.
constexpr uint8_t WidthLeft = Scan157, WidthRight = Scan197, DataLeft = AltBacktick,
                  DataRight = AltLeftBracket, RescanLeft = AltQuote, RescanRight = Scan186,
                  InvertLeft = AltRightBracket, InvertRight = AltEnter, SortAlt = Scan184,
                  SortAltSpace = AltSpace, FilterAlt = AltSemicolon, FilterAltStar = AltStar;

// A character the terminal sent that has no code page 437 form (the euro sign): no table
// takes it and no field can hold it, so every reader refuses it as it refuses any key it
// does not know. The code is that of scan code 42, the left Shift key, which no key press
// gives.
constexpr uint8_t Untypable = 170;

// Command codes. OtherPanelToggle, ShowOtherPanel, TreeChosen, ColorsChanged and
// SwapPanels come from the program only. Resized, the key wait's report of a new terminal
// size, is ColorsChanged, so that the main loop draws everything anew for both. The
// Panels command is F2 itself (the command line turns Ctrl+O into it), and SwitchPanels
// is the code of grey minus, which the decoder never gives (the keypad sends "-"): it only
// comes from stuffed sequences.
constexpr uint8_t OtherPanelToggle = 179, ShowOtherPanel = 180, TreeChosen = 181,
                  ColorsChanged = 182, Resized = ColorsChanged, PanelsCommand = F2,
                  SwapPanels = 198, SwitchPanels = GreyMinus;

}  // namespace pellmar::key
