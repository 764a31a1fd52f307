// Code page 437 and Unicode. The table holds the classic glyphs of the control range too
// (smileys, card suits, arrows), because the DOS screen shows them.
#include "platform/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace pellmar::platform {

namespace {

// Converts between code page 437 bytes and Unicode in both directions. The forward way is an index
// into this table; the way back is a binary search over sorted pairs built from the same table, so
// a glyph changed here changes both. Utf8ToCp437 chains DecodeUtf8 with UnicodeToCp437, and
// Cp437ToUtf8 chains Cp437ToUnicode with AppendUtf8. The two derived tables are built at first use
// and only read afterwards.
constexpr std::array<char16_t, 256> kToUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unicode -> CP437 pairs sorted by code point, built once from the table, plus a few
// look-alikes that other systems use for the same glyphs.
struct ReverseMap {
  // The loop fills 255 pairs and the extras add 8, so 263 of the 264 slots are used and count
  // marks the end. More look-alikes need a larger array, as nothing checks the bound.
  std::array<std::pair<char32_t, uint8_t>, 256 + 8> pairs{};
  size_t count = 0;
  ReverseMap() {
    for (int c = 1; c < 256; ++c) pairs[count++] = {kToUnicode[c], static_cast<uint8_t>(c)};
    const std::pair<char32_t, uint8_t> extra[] = {
        {0x03B2, 0xE1},  // beta for sharp s
        {0x03BC, 0xE6},  // mu for micro sign
        {0x2126, 0xEA},  // ohm sign
        {0x2211, 0xE4},  // n-ary sum
        {0x2205, 0xED},  // empty set
        {0x2208, 0xEE},  // element of
        {0x03D5, 0xED},  // phi symbol
        {0x0000, 0x00},
    };
    for (auto& e : extra) pairs[count++] = e;
    // The binary search in UnicodeToCp437 depends on this order, and it must cover only the filled
    // part: the zero pair left in the spare slot would break it.
    std::sort(pairs.begin(), pairs.begin() + count);
  }
};

const ReverseMap& Reverse() {
  static const ReverseMap map;
  return map;
}

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int c = 0; c < 256; ++c) AppendUtf8(utf8[c], Cp437Glyph(static_cast<uint8_t>(c)));
  }
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t c) { return kToUnicode[c]; }

char32_t Cp437Glyph(uint8_t c) { return (c == 0 || c == 0xFF) ? U' ' : kToUnicode[c]; }

// The view points into a static table, so it stays valid after the call and nothing is allocated
// per screen cell.
std::string_view Cp437GlyphUtf8(uint8_t c) {
  static const GlyphTable table;
  return table.utf8[c];
}

bool UnicodeToCp437(char32_t cp, uint8_t& out) {
  // Codes below 0x7F map to themselves, control codes included, so U+0001 and U+263A both give
  // byte 0x01. 0x7F is left to the search because that byte is U+2302 in the table; U+007F itself
  // finds no pair and fails.
  if (cp < 0x7F) {
    out = static_cast<uint8_t>(cp);
    return true;
  }
  const ReverseMap& map = Reverse();
  auto end = map.pairs.begin() + map.count;
  // 0 is the lowest possible byte, so the search stops at the first pair for cp, or at the next
  // higher code point when there is none.
  auto it = std::lower_bound(map.pairs.begin(), end, std::pair<char32_t, uint8_t>{cp, 0});
  if (it == end || it->first != cp) return false;
  out = it->second;
  return true;
}

uint8_t UnicodeToCp437OrQuestion(char32_t cp) {
  uint8_t c;
  return UnicodeToCp437(cp, c) ? c : '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values out of range become U+FFFD, so what is appended is well-formed UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+2592 gives 0xE2 0x96 0x92: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Status DecodeUtf8(std::string_view bytes, char32_t& cp, size_t& length) {
  length = 1;
  if (bytes.empty()) return Utf8Status::Incomplete;
  auto b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 < 0x80) {
    cp = b0;
    return Utf8Status::Ok;
  }
  size_t need;
  char32_t value;
  char32_t min;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII. They end up as Invalid, as do stray
  // continuation bytes and leads above 0xF4.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2, value = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3, value = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return Utf8Status::Invalid;
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= bytes.size()) return Utf8Status::Incomplete;
    auto b = static_cast<uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) {
      // The offending byte is not counted, since it may start the next character: 0xE2 0x96 0x41
      // gives length 2, and 0x41 is decoded afterwards.
      length = i;
      return Utf8Status::Invalid;
    }
    value = (value << 6) | (b & 0x3F);
    // Reject overlong, surrogate and too-large forms as soon as the second byte shows them.
    if (i == 1) {
      if ((b0 == 0xE0 && b < 0xA0) || (b0 == 0xED && b > 0x9F) || (b0 == 0xF0 && b < 0x90) ||
          (b0 == 0xF4 && b > 0x8F)) {
        length = 1;
        return Utf8Status::Invalid;
      }
    }
  }
  if (value < min) return Utf8Status::Invalid;
  cp = value;
  length = need;
  return Utf8Status::Ok;
}

bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  out.clear();
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    size_t len;
    // Incomplete fails too: the whole text is here, so a cut-off character at its end will never
    // be completed.
    if (DecodeUtf8(utf8.substr(pos), cp, len) != Utf8Status::Ok) return false;
    uint8_t c;
    if (!UnicodeToCp437(cp, c)) return false;
    out += static_cast<char>(c);
    pos += len;
  }
  return true;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // Cp437Glyph would turn 0x00 and 0xFF into spaces; with Cp437ToUnicode every byte comes back
  // unchanged through Utf8ToCp437.
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace pellmar::platform
