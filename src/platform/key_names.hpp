// Key names: every key code has a name that reads back to it ("<f1>", "<s-f5>", "<c-pgdn>",
// "<a-f7>", "<enter>", "<esc>", "<c-a>", "<lt>" for "<", and a printable character as
// itself), and a key script is text with such names in it ("dir<enter>", "<f5><enter>").
// The modifiers are written s-, c- and a- (Shift, Ctrl, Alt), in that order when several
// stand together. Codes that no key of the keyboard gives (the command codes, unused scan
// codes) are named by their number, "<202>".
//
// Scripts can also be turned into the bytes xterm sends for those keys, for tests that
// drive the real program through a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellmar::platform {

// The name of one key code ("<f1>", "a", "<157>"); KeyCodes reads it back to the code.
std::string KeyName(uint8_t code);

// The names of a string of key codes, one after the other.
std::string KeyNames(std::string_view codes);

// The key codes of a key script, or nothing when it holds an unknown name. Names are read
// without regard to case; text outside names gives its characters (UTF-8 is turned into
// code page 437); a "<" with no ">" after it stands for itself.
std::optional<std::string> KeyCodes(std::string_view script);

// The bytes xterm sends for a key script (also the Shift+Enter and Ctrl+Shift forms that
// have no code of their own, "<s-enter>", "<c-s-f2>"); empty when a name is unknown or
// has no terminal form.
std::string KeyBytes(std::string_view script);

// Alt with a letter (either case): its code, 0 for a character that is not a letter.
uint8_t AltLetterCode(char letter);
// The letter or digit of an Alt+letter, Alt+digit or Alt+minus code, 0 otherwise.
char AltCodeChar(uint8_t code);

}  // namespace pellmar::platform
