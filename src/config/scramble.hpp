// The reversible scramble used for the screen-saver password line of the configuration
// file (and, under its own key byte, for the help file's records).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::config {

// Key byte of the configuration file. It is small on purpose: no printable character
// scrambles to CR, LF or Ctrl+Z, so a scrambled password never breaks its line.
constexpr uint8_t ConfigScrambleKey = 0x07;
// Key byte of the help file's records (a binary file: any byte may result).
constexpr uint8_t HelpScrambleKey = 0x2F;

// Encoding: every character c becomes (c + key) mod 256, the text is reversed, then its
// first character moves to the end. Decoding undoes it. The text is cut to 94
// characters first; an empty text gives an empty result.
std::string ScrambleText(std::string_view text, bool encode, uint8_t key = ConfigScrambleKey);

}  // namespace pellmar::config
