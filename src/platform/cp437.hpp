// Code page 437 and Unicode: the glyph of every DOS character byte, the way back from a
// Unicode character, and UTF-8 encoding and decoding. The screen shows bytes 0x00 and
// 0xFF as blanks; as a name character 0xFF is U+00A0 (no-break space).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar::platform {

// Unicode for a CP437 byte (0x00 gives U+0000, 0xFF gives U+00A0).
char32_t Cp437ToUnicode(uint8_t c);
// What the screen shows for a CP437 byte: as Cp437ToUnicode, with 0x00 and 0xFF as a space.
char32_t Cp437Glyph(uint8_t c);
// The glyph of a CP437 byte as UTF-8 (1 to 3 bytes).
std::string_view Cp437GlyphUtf8(uint8_t c);
// The CP437 byte of a Unicode character; false when code page 437 has none.
bool UnicodeToCp437(char32_t cp, uint8_t& out);
// As UnicodeToCp437, '?' when there is none.
uint8_t UnicodeToCp437OrQuestion(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);

enum class Utf8Status : uint8_t { Ok, Incomplete, Invalid };
// Decodes the character at the start of bytes. Ok: cp and length are set. Incomplete: the
// bytes are a valid start of a longer character. Invalid: length is the count of bytes
// that form no character (at least 1). Overlong forms, surrogates and values past
// U+10FFFF are invalid.
Utf8Status DecodeUtf8(std::string_view bytes, char32_t& cp, size_t& length);

// A UTF-8 host text as CP437; false when it is not valid UTF-8 or holds a character
// without a CP437 form (out then holds what converted before it).
bool Utf8ToCp437(std::string_view utf8, std::string& out);
// A CP437 text as UTF-8 (by Cp437ToUnicode, so 0xFF becomes U+00A0).
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace pellmar::platform
