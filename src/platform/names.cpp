// Short names: code page 437 conversion, 8.3 validity, case folding, alias stems and
// DOS wildcard matching.
#include "platform/names.hpp"

#include <array>
#include <cstring>

namespace pellmar::platform {
namespace {

// Unicode code points of CP437 0x80-0xFF.
constexpr std::array<uint16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Lower/upper pairs that exist in CP437.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kCasePairs = {{
    {0x81, 0x9A},
    {0x82, 0x90},
    {0x84, 0x8E},
    {0x86, 0x8F},
    {0x87, 0x80},
    {0x91, 0x92},
    {0x94, 0x99},
    {0xA4, 0xA5},
}};

// Unicode -> CP437 for the high half (0 = none). Built once; a constant table.
struct ReverseTable {
  // Indexed directly by code point. The largest value in kHigh is 0x25A0, so 0x2600 entries hold
  // the whole high half, and 0 can mean "none" because stored bytes start at 0x80.
  std::array<uint8_t, 0x2600> map{};
  ReverseTable() {
    for (int i = 0; i < 128; ++i) {
      if (kHigh[i] < map.size()) map[kHigh[i]] = uint8_t(0x80 + i);
    }
  }
};
const ReverseTable& Reverse() {
  // Filled on the first call and shared read-only afterwards; initialization of a local static is
  // thread-safe.
  static const ReverseTable table;
  return table;
}

// Decodes one UTF-8 sequence; returns its length, 0 when invalid.
size_t Decode8(std::string_view s, size_t i, uint32_t& cp) {
  // Held unsigned, since a plain char may be negative for bytes from 0x80 up and would then pass
  // the ASCII test.
  unsigned char c = s[i];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  uint32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is invalid, and this test keeps the loop below
  // within s.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = s[i + k];
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 0x03 and gives 0x03 << 6 | 0x29 =
    // 0xE9.
    cp = cp << 6 | (d & 0x3F);
  }
  // Refuses overlong forms (C0 AF would give 0x2F, below the minimum 0x80), values beyond Unicode
  // and the surrogate range.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Writes at most three bytes, so cp must be below 0x10000; FoldHostName copies longer sequences
// unchanged instead of calling this.
void Append8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

unsigned char DosUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0x80) {
    // Only bytes from 0x80 up search the pairs. A byte without a partner falls through and is
    // returned as it came.
    for (auto [lo, up] : kCasePairs) {
      if (c == lo) return up;
    }
  }
  return c;
}

unsigned char DosLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x80) {
    for (auto [lo, up] : kCasePairs) {
      if (c == up) return lo;
    }
  }
  return c;
}

std::string DosUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(DosUpper(static_cast<unsigned char>(c)));
  return r;
}

std::string DosLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(DosLower(static_cast<unsigned char>(c)));
  return r;
}

namespace {

// The characters a DOS name may hold, made when the program is built.
constexpr std::array<bool, 256> kDosNameChars = [] {
  std::array<bool, 256> t{};
  constexpr std::string_view kNever = "\"*+,./:;<=>?[\\]|";
  // The loop bounds leave control characters, the space and 0xFF false; 0x7F and the punctuation
  // in kNever are taken out here. The dot is among them, so a name must be split before its parts
  // are tested. Lower-case letters pass, so upper case has to be ensured elsewhere.
  for (int i = 0x21; i < 0xFF; ++i) t[size_t(i)] = i != 0x7F && kNever.find(char(i)) == kNever.npos;
  return t;
}();

}  // namespace

bool IsDosNameChar(unsigned char c) { return kDosNameChars[c]; }

Cp437Text HostToCp437(std::string_view host) {
  Cp437Text r;
  r.text.reserve(host.size());
  for (size_t i = 0; i < host.size();) {
    unsigned char c = host[i];
    if (c < 0x80) {
      r.text += char(c);
      ++i;
      continue;
    }
    uint32_t cp;
    size_t len = Decode8(host, i, cp);
    // Only the one bad byte is dropped and decoding resumes at the next, so a valid character
    // after a broken sequence is still converted.
    if (len == 0) {
      r.exact = false;
      ++i;
      continue;
    }
    i += len;
    // The bound check comes first because code points can reach 0x10FFFF, far past the end of the
    // table.
    uint8_t d = cp < Reverse().map.size() ? Reverse().map[cp] : 0;
    if (d == 0) {
      r.exact = false;
    } else {
      r.text += char(d);
    }
  }
  return r;
}

std::string FoldHostName(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (size_t i = 0; i < host.size();) {
    unsigned char c = host[i];
    if (c < 0x80) {
      out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    uint32_t cp;
    size_t len = Decode8(host, i, cp);
    if (len == 0) {
      // An undecodable byte is kept, so host names that differ only in such bytes do not fold to
      // the same string.
      out += char(c);
      ++i;
      continue;
    }
    // Latin-1 capitals lie 0x20 below their small letters; 0xD7 is the multiplication sign and has
    // no case.
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) {
      cp += 0x20;
    } else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 &&
               cp != 0x149 && cp != 0x178 && cp != 0x17F) {
      // Latin Extended-A alternates upper/lower; the blocks 0x139-0x148 and 0x179-0x17E
      // start on an odd code point.
      bool oddStart = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
      // Adds one to capitals only: 0x100 is even and becomes 0x101, while in the odd-start blocks
      // 0x139 becomes 0x13A and 0x13A stays.
      if (oddStart ? (cp & 1) : !(cp & 1)) ++cp;
    }
    if (cp < 0x10000) {
      Append8(out, cp);
    } else {
      out.append(host.substr(i, len));
    }
    i += len;
  }
  return out;
}

bool IsValidShortName(std::string_view n) {
  // Splits at the first dot, so a second dot lands in ext and fails the character test: "A.B.C" is
  // not valid.
  size_t dot = n.find('.');
  std::string_view name = n.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
  if (name.empty() || name.size() > 8 || ext.size() > 3) return false;
  // A trailing dot with nothing after it, as in "NAME.", is refused.
  if (dot != std::string_view::npos && ext.empty()) return false;
  if (static_cast<unsigned char>(name[0]) == 0xE5) return false;  // the deleted-entry marker
  for (unsigned char c : name) {
    if (!IsDosNameChar(c)) return false;
  }
  for (unsigned char c : ext) {
    if (!IsDosNameChar(c)) return false;
  }
  // IsDeviceName compares upper-case text exactly, so n must already be upper case or "con" would
  // pass.
  return !IsDeviceName(name);
}

std::string PlainShortName(std::string_view host) {
  // An 8.3 name has at most 12 characters, and a character with a CP437 form takes at most three
  // UTF-8 bytes, so anything longer needs no conversion to be refused.
  if (host.empty() || host.size() > 12 * 3) return {};
  // Fast path: plain ASCII.
  bool ascii = true;
  for (unsigned char c : host) ascii = ascii && c < 0x80;
  std::string upper;
  if (ascii) {
    if (host.size() > 12) return {};
    upper = DosUpper(host);
  } else {
    Cp437Text t = HostToCp437(host);
    // A name that lost a character in conversion must get an alias, or it would be shown as a
    // different name.
    if (!t.exact) return {};
    upper = DosUpper(t.text);
  }
  if (!IsValidShortName(upper)) return {};
  return upper;
}

AliasStem MakeAliasStem(std::string_view host) {
  // Leading dots go first, so ".bashrc" gives the base "BASHRC" and no extension rather than an
  // empty base. A name of dots alone leaves rest empty and ends as "_".
  size_t start = host.find_first_not_of('.');
  std::string_view rest = start == std::string_view::npos ? std::string_view{} : host.substr(start);
  size_t lastDot = rest.rfind('.');
  std::string_view namePart = rest.substr(0, lastDot);
  std::string_view extPart =
      lastDot == std::string_view::npos ? std::string_view{} : rest.substr(lastDot + 1);
  bool ascii = true;
  for (unsigned char c : rest) ascii = ascii && c < 0x80;
  std::string nameText, extText;
  if (!ascii) {
    nameText = HostToCp437(namePart).text;
    extText = HostToCp437(extPart).text;
    // The views now point into nameText and extText, which therefore have to outlive both loops
    // below.
    namePart = nameText;
    extPart = extText;
  }
  AliasStem s;
  size_t nb = 0, ne = 0;
  for (unsigned char c : namePart) {
    if (nb == sizeof s.baseText) break;
    // Dropped characters take no room: "archive.tar.gz" has the name part "archive.tar", loses the
    // inner dot and gives "ARCHIVET" with the extension "GZ".
    if (IsDosNameChar(c)) s.baseText[nb++] = char(DosUpper(c));
  }
  for (unsigned char c : extPart) {
    if (ne == sizeof s.extText) break;
    if (IsDosNameChar(c)) s.extText[ne++] = char(DosUpper(c));
  }
  if (nb == 0) s.baseText[nb++] = '_';
  // The deleted-entry marker cannot begin a name.
  if (static_cast<unsigned char>(s.baseText[0]) == 0xE5) s.baseText[0] = '_';
  s.baseLength = uint8_t(nb);
  s.extLength = uint8_t(ne);
  return s;
}

bool IsDeviceName(std::string_view namePart) {
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (std::string_view d : kDevices) {
    if (namePart == d) return true;
  }
  // COM1-COM9 and LPT1-LPT9.
  return namePart.size() == 4 &&
         (namePart.substr(0, 3) == "COM" || namePart.substr(0, 3) == "LPT") && namePart[3] >= '1' &&
         namePart[3] <= '9';
}

bool IsDeviceFileName(std::string_view upperName) {
  return IsDeviceName(upperName.substr(0, upperName.find('.')));
}

bool ParseAlias(std::string_view dos, std::string& key, uint32_t& n) {
  size_t dot = dos.find('.');
  std::string_view name = dos.substr(0, dot);
  size_t tilde = name.rfind('~');
  // Refuses a name without a tilde, with nothing after it, or with a number starting in 0, which
  // FormatAlias would not write for a positive n.
  if (tilde == std::string_view::npos || tilde + 1 >= name.size() || name[tilde + 1] == '0') {
    return false;
  }
  uint32_t v = 0;
  for (size_t i = tilde + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    // The name part of an 8.3 name leaves at most seven digits after the tilde, which fit in v.
    // The function does not check that length itself.
    v = v * 10 + uint32_t(name[i] - '0');
  }
  // The outputs are written only once the whole number has been read, so a false return leaves
  // both untouched. "A~B~12.TXT" gives the key "A~B.TXT" and 12.
  key.assign(name.substr(0, tilde));
  key += '.';
  if (dot != std::string_view::npos) key.append(dos.substr(dot + 1));
  n = v;
  return true;
}

std::string FormatAlias(const AliasStem& stem, uint32_t n) {
  char tail[12];
  int len = 0;
  char digits[10];
  int d = 0;
  // Collects the digits last first, and the loop below turns them round. The body runs at least
  // once, so 0 gives one digit.
  do {
    digits[d++] = char('0' + n % 10);
    n /= 10;
  } while (n != 0 && d < 10);
  // Tilde and digits must fit in eight characters, which also keeps 8 - len below from going
  // negative.
  if (n != 0 || d > 7) return {};
  tail[len++] = '~';
  while (d > 0) tail[len++] = digits[--d];
  // Twelve bytes suffice: eight for the name part, one for the dot and three for the extension.
  // There is no terminator, so the string is built with its length.
  char r[12];
  // For "ARCHIVET.GZ" and 12 the tail "~12" leaves five characters, giving "ARCHI~12.GZ". A
  // seven-digit number leaves none of the base.
  size_t n0 = std::min<size_t>(stem.baseLength, size_t(8 - len)), k = n0;
  std::memcpy(r, stem.baseText, n0);
  std::memcpy(r + k, tail, size_t(len));
  k += size_t(len);
  if (stem.extLength != 0) {
    r[k++] = '.';
    std::memcpy(r + k, stem.extText, stem.extLength);
    k += stem.extLength;
  }
  return std::string(r, k);
}

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

namespace {

// Expands one part of a pattern into a fixed-width FCB field.
std::string FcbField(std::string_view part, size_t width) {
  // Starts as all blanks, so a short part is padded; characters beyond the width are ignored.
  std::string f(width, ' ');
  for (size_t i = 0, j = 0; j < width && i < part.size(); ++i) {
    if (part[i] == '*') {
      // Text after the star has no effect: "A*B" in a field of eight becomes "A" and seven
      // question marks, the same as "A*".
      for (; j < width; ++j) f[j] = '?';
      break;
    }
    f[j++] = part[i];
  }
  return f;
}

void SplitName(std::string_view s, std::string_view& name, std::string_view& ext) {
  size_t dot = s.find('.');
  name = s.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
}

}  // namespace

bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  std::string_view pn, pe;
  SplitName(pattern, pn, pe);
  std::string fn = FcbField(pn, 8);
  // Tested before the split, which would cut these names at their first dot and leave an empty
  // name part.
  if (name == "." || name == "..") return fn == "????????";
  std::string_view nn, ne;
  SplitName(name, nn, ne);
  std::string fe = FcbField(pe, 3);
  std::string gn = FcbField(nn, 8), ge = FcbField(ne, 3);
  for (size_t i = 0; i < 8; ++i) {
    // Only the pattern's "?" is wild. "AB?.T*" matches "AB.TXT", since "?" meets a blank, but not
    // "ABCD.TXT", where a blank in the pattern meets "D".
    if (fn[i] != '?' && fn[i] != gn[i]) return false;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (fe[i] != '?' && fe[i] != ge[i]) return false;
  }
  return true;
}

}  // namespace pellmar::platform
