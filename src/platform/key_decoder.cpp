// Terminal bytes to DOS keys.
//
// Key codes: a character key gives its character (CP437), an extended key its scan
// code + 128. Where a modified key has no code of its own (Ctrl+Up, Alt+Left, Shift+Del)
// the plain key's code comes with the modifier in the shift flags. As with the PC BIOS,
// Alt wins over Ctrl and Ctrl over Shift when several are held: Ctrl+Shift+F1 gives the
// Ctrl+F1 code with the Shift flag also set. The modifier parameter N of a sequence is
// 1 + (Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32, Caps Lock 64, Num Lock 128).
#include "platform/key_decoder.hpp"

#include <array>

#include "platform/cp437.hpp"
#include "platform/key_names.hpp"
#include "platform/keys.hpp"

namespace pellmar::platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Modifier bits of the xterm parameter (after subtracting 1).
enum : int {
  ModShift = 1,
  ModAlt = 2,
  ModCtrl = 4,
  ModSuper = 8,
  ModMeta = 32,
  ModCaps = 64,
  ModNum = 128,
};

uint8_t ShiftFromMods(int mods) {
  uint8_t s = 0;
  if (mods & ModShift) s |= ShiftLeft;
  if (mods & ModCtrl) s |= ShiftCtrl;
  if (mods & (ModAlt | ModMeta)) s |= ShiftAlt;
  if (mods & ModCaps) s |= ShiftCapsLock;
  if (mods & ModNum) s |= ShiftNumLock;
  return s;
}

bool HasAlt(int mods) { return (mods & (ModAlt | ModMeta)) != 0; }

Decoded MakeKey(uint8_t code, int mods, size_t length) {
  Decoded d;
  d.Kind = DecodeKind::Key;
  d.Length = length;
  d.Key.Code = code;
  d.Key.Shift = ShiftFromMods(mods);
  return d;
}

Decoded MakeSkip(size_t length) {
  Decoded d;
  d.Kind = DecodeKind::Skip;
  d.Length = length < 1 ? 1 : length;
  return d;
}

Decoded MakeReply(ReplyKind kind, int value, int value2, size_t length) {
  Decoded d;
  d.Kind = DecodeKind::Reply;
  d.Length = length;
  d.Reply = {kind, value, value2};
  return d;
}

// Function key n (1..12) with modifiers.
uint8_t FunctionCode(int n, int mods) {
  if (n >= 11) {
    const bool f11 = n == 11;
    if (HasAlt(mods)) return f11 ? key::AltF11 : key::AltF12;
    if (mods & ModCtrl) return f11 ? key::CtrlF11 : key::CtrlF12;
    if (mods & ModShift) return f11 ? key::ShiftF11 : key::ShiftF12;
    return f11 ? key::F11 : key::F12;
  }
  if (HasAlt(mods)) return static_cast<uint8_t>(key::AltF1 + n - 1);
  if (mods & ModCtrl) return static_cast<uint8_t>(key::CtrlF1 + n - 1);
  if (mods & ModShift) return static_cast<uint8_t>(key::ShiftF1 + n - 1);
  return static_cast<uint8_t>(key::F1 + n - 1);
}

enum class Nav : uint8_t { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

uint8_t NavCode(Nav key, int mods) {
  using namespace key;
  static constexpr std::array<uint8_t, 10> plain = {Home, Up,   PgUp, Left, Right,
                                                    End,  Down, PgDn, Ins,  Del};
  // Ctrl forms that have codes of their own; 0 = none (the plain code with the Ctrl flag).
  static constexpr std::array<uint8_t, 10> ctrl = {CtrlHome, 0, CtrlPgUp, CtrlLeft, CtrlRight,
                                                   CtrlEnd,  0, CtrlPgDn, 0,        0};
  auto i = static_cast<size_t>(key);
  if ((mods & ModCtrl) && ctrl[i]) return ctrl[i];
  return plain[i];
}

// A typed character; from 128 on it is marked so that it is not taken for an extended key.
Decoded MakeChar(uint8_t code, int mods, size_t length) {
  Decoded d = MakeKey(code, mods, length);
  d.Key.Char = code >= 128;
  return d;
}

// A character with no code page 437 form (the euro sign): a key the reader refuses.
// Control characters give nothing.
Decoded Untypable(char32_t ch, int mods, size_t length) {
  return ch >= 0xA0 ? MakeKey(key::Untypable, mods, length) : MakeSkip(length);
}

Decoded NavKey(Nav key, int mods, size_t length) {
  return MakeKey(NavCode(key, mods), mods, length);
}

// The Alt form of a character key, 0 when the key has none.
uint8_t AltCode(char32_t c) {
  if (c < 0x80) {
    if (uint8_t code = AltLetterCode(static_cast<char>(c))) return code;
  }
  if (c >= '1' && c <= '8') return static_cast<uint8_t>(key::Alt1 + (c - '1'));
  switch (c) {
    case '9':
      return key::Alt9;
    case '0':
      return key::Alt0;
    case '-':
      return key::AltMinus;
    case '=':
      return key::AltEquals;
    case '[':
      return key::AltLeftBracket;
    case ']':
      return key::AltRightBracket;
    case ';':
      return key::AltSemicolon;
    case '\'':
      return key::AltQuote;
    case '`':
      return key::AltBacktick;
    case '*':
      return key::AltStar;
    case ' ':
      return key::AltSpace;
    default:
      return 0;
  }
}

// The Ctrl form of a character key, 0 when the key has none.
uint8_t CtrlCode(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 1);
  switch (c) {
    case '[':
      return key::CtrlLeftBracket;
    case '\\':
      return key::CtrlBackslash;
    case ']':
      return key::CtrlRightBracket;
    case '^':
    case '6':
      return key::CtrlCaret;
    case '_':
    case '-':
      return key::CtrlUnderscore;
    case ' ':
    case '@':
    case '2':
      return key::Space;
    default:
      return 0;
  }
}

// A key given by its Unicode code point (modifyOtherKeys, CSI u, kitty, ESC prefix).
// shifted is the character the key gives with Shift (0 when not known), text the text
// the key types (0 when not known).
Decoded CodepointKey(char32_t cp, char32_t shifted, char32_t text, int mods, size_t length) {
  const bool alt = HasAlt(mods), ctrl = (mods & ModCtrl) != 0, shift = (mods & ModShift) != 0;
  switch (cp) {
    case 27:
      return MakeKey(key::Esc, mods, length);
    case 13:
      if (alt) return MakeKey(key::AltEnter, mods, length);
      return MakeKey(ctrl ? key::CtrlEnter : key::Enter, mods, length);
    case 10:
      return MakeKey(key::CtrlEnter, mods | ModCtrl, length);
    case 9:
      return MakeKey(shift && !ctrl && !alt ? key::ShiftTab : key::Tab, mods, length);
    case 8:
    case 127:
      return MakeKey(ctrl ? key::CtrlBackspace : key::Backspace, mods, length);
    default:
      break;
  }
  if (cp < 32) {
    // A control character after an ESC prefix: Ctrl+Alt+letter and the like.
    // 0 is Ctrl+Space, 1..26 Ctrl+letter, 28..31 Ctrl with \ ] ^ _.
    char32_t base = cp == 0 ? U' ' : cp <= 26 ? cp - 1 + U'a' : cp + U'@';
    return CodepointKey(base, 0, 0, mods | ModCtrl, length);
  }
  if (alt) {
    if (uint8_t code = AltCode(cp)) return MakeKey(code, mods, length);
  } else if (ctrl) {
    if (uint8_t code = CtrlCode(cp)) return MakeKey(code, mods, length);
  }
  char32_t ch = cp;
  if (text >= 32) {
    ch = text;
  } else if (shift) {
    if (shifted >= 32)
      ch = shifted;
    else if (cp >= 'a' && cp <= 'z')
      ch = cp - 'a' + 'A';
  }
  uint8_t c;
  if (!UnicodeToCp437(ch, c)) return Untypable(ch, mods, length);
  if (c < 32) return MakeSkip(length);
  return MakeChar(c, mods, length);
}

// A single byte below 0x20 or 0x7F, as the terminal sends it for a key.
Decoded ControlByte(uint8_t b, int mods, const DecoderOptions& opt, size_t length) {
  if (b == opt.Erase) return MakeKey(key::Backspace, mods, length);
  if (b == 0x7F) return MakeKey(key::CtrlBackspace, mods | ModCtrl, length);
  if (b == 0x08)
    return MakeKey(opt.Erase == 0x7F ? key::CtrlBackspace : key::Backspace, mods | ModCtrl, length);
  if (b == 0x09 || b == 0x0D) return MakeKey(b, mods, length);
  if (b == 0x00) return MakeKey(key::Space, mods | ModCtrl, length);
  return MakeKey(b, mods | ModCtrl, length);
}

// Parsed parameters of a control sequence: up to 8 fields of up to 4 sub-values.
struct Params {
  static constexpr int kFields = 8, kSubs = 4;
  int value[kFields][kSubs] = {};
  bool present[kFields][kSubs] = {};
  int fields = 0;
  bool overflow = false;

  int Get(int field, int sub = 0, int fallback = 0) const {
    if (field >= fields || !present[field][sub]) return fallback;
    return value[field][sub];
  }
  bool Has(int field, int sub = 0) const { return field < fields && present[field][sub]; }
};

void ParseParams(std::string_view text, Params& p) {
  int field = 0, sub = 0;
  p.fields = text.empty() ? 0 : 1;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (field < Params::kFields && sub < Params::kSubs) {
        int& v = p.value[field][sub];
        if (v < 10000000) v = v * 10 + (ch - '0');
        p.present[field][sub] = true;
      }
    } else if (ch == ';') {
      ++field, sub = 0;
      if (field < Params::kFields)
        p.fields = field + 1;
      else
        p.overflow = true;
    } else if (ch == ':') {
      ++sub;
    }
  }
}

// The modifier bits of a parameter N (1 + bits); 0 when absent.
int ModsOf(int n) { return n > 1 ? (n - 1) & 0xFF : 0; }

// Keys numbered as in CSI n ~.
Decoded TildeKey(int n, int mods, const DecoderOptions& opt, size_t length) {
  switch (n) {
    case 1:
    case 7:
      return NavKey(Nav::Home, mods, length);
    case 2:
      return NavKey(Nav::Ins, mods, length);
    case 3:
      return NavKey(Nav::Del, mods, length);
    case 4:
    case 8:
      return NavKey(Nav::End, mods, length);
    case 5:
      return NavKey(Nav::PgUp, mods, length);
    case 6:
      return NavKey(Nav::PgDn, mods, length);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return MakeKey(FunctionCode(n - 10, mods), mods, length);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return MakeKey(FunctionCode(n - 11, mods), mods, length);
    case 23:
    case 24:
      return MakeKey(FunctionCode(n - 12, mods), mods, length);
    default:
      break;
  }
  static constexpr std::array<int, 8> kShifted = {25, 26, 28, 29, 31, 32, 33, 34};
  for (size_t i = 0; i < kShifted.size(); ++i) {
    if (kShifted[i] != n) continue;
    int fn = static_cast<int>(i) + (opt.Flavor == KeyFlavor::Rxvt ? 3 : 1);
    return MakeKey(FunctionCode(fn, mods | ModShift), mods | ModShift, length);
  }
  return MakeSkip(length);
}

// kitty's private-use key codes: keypad, modifiers, locks, media and more.
Decoded KittyFunctional(int code, int mods, int event, char32_t text, size_t length) {
  const bool release = event == 3;
  if (code >= 57441 && code <= 57452) {
    int i = code - 57441;
    static constexpr std::array<int, 12> kKey = {0, 1, 2, -1, -1, 2, 3, 4, 5, -1, -1, 5};
    if (kKey[static_cast<size_t>(i)] < 0) return MakeSkip(length);
    Decoded d;
    d.Kind = DecodeKind::Modifier;
    d.Length = length;
    d.Modifier.Key = static_cast<ModifierKey>(kKey[static_cast<size_t>(i)]);
    d.Modifier.Down = !release;
    d.Modifier.Locks = ShiftFromMods(mods & (ModCaps | ModNum));
    return d;
  }
  if (release) return MakeSkip(length);
  if (code >= 57399 && code <= 57416) {
    static constexpr char kKeypad[] = "0123456789./*-+\r=,";
    char32_t c = static_cast<char32_t>(kKeypad[code - 57399]);
    return CodepointKey(c, 0, text, mods, length);
  }
  if (code >= 57417 && code <= 57426) {
    static constexpr std::array<Nav, 10> kNav = {Nav::Left, Nav::Right, Nav::Up,   Nav::Down,
                                                 Nav::PgUp, Nav::PgDn,  Nav::Home, Nav::End,
                                                 Nav::Ins,  Nav::Del};
    return NavKey(kNav[static_cast<size_t>(code - 57417)], mods, length);
  }
  return MakeSkip(length);
}

// A complete control sequence ESC [ ... final (or CSI ... final), length bytes long.
Decoded CsiSequence(char marker, std::string_view params, std::string_view inter, char final,
                    int extraMods, const DecoderOptions& opt, size_t length) {
  Params p;
  ParseParams(params, p);
  if (marker == '?') {
    if (final == 'u' && inter.empty()) return MakeReply(ReplyKind::KittyFlags, p.Get(0), 0, length);
    if (final == 'c' && inter.empty())
      return MakeReply(ReplyKind::DeviceAttributes, p.Get(0), 0, length);
    if (final == 'y' && inter == "$")
      return MakeReply(ReplyKind::ModeReport, p.Get(0), p.Get(1), length);
    if (final == 'R') return MakeReply(ReplyKind::CursorPosition, p.Get(0), p.Get(1), length);
    return MakeReply(ReplyKind::Other, 0, 0, length);
  }
  if (marker == '>') return MakeReply(ReplyKind::Other, 0, 0, length);
  if (marker != 0) return MakeSkip(length);
  if (final == 'y' && inter == "$")
    return MakeReply(ReplyKind::ModeReport, p.Get(0), p.Get(1), length);

  int mods = extraMods;
  // rxvt marks modifiers with the final byte: $ Shift, ^ Ctrl, @ Ctrl+Shift.
  if (inter == "$" && final == 0) {
    return TildeKey(p.Get(0), mods | ModShift, opt, length);
  }
  if (!inter.empty()) return MakeSkip(length);
  const int event = p.Get(1, 1, 1);
  switch (final) {
    case '~': {
      int n = p.Get(0);
      if (n == 27 && p.Has(2)) {  // modifyOtherKeys: CSI 27 ; N ; key ~
        return CodepointKey(static_cast<char32_t>(p.Get(2)), 0, 0, mods | ModsOf(p.Get(1)), length);
      }
      if (event == 3) return MakeSkip(length);
      return TildeKey(n, mods | ModsOf(p.Get(1)), opt, length);
    }
    case '^':
      return TildeKey(p.Get(0), mods | ModCtrl, opt, length);
    case '@':
      return TildeKey(p.Get(0), mods | ModCtrl | ModShift, opt, length);
    case 'u': {
      int code = p.Get(0);
      int m = mods | ModsOf(p.Get(1, 0, 1));
      auto text = static_cast<char32_t>(p.Get(2));
      if (code >= 57344 && code <= 63743) return KittyFunctional(code, m, event, text, length);
      if (event == 3) return MakeSkip(length);
      if (code <= 0 || code > 0x10FFFF) return MakeSkip(length);
      return CodepointKey(static_cast<char32_t>(code), static_cast<char32_t>(p.Get(0, 1)), text, m,
                          length);
    }
    case 'R':
      // CSI 1 ; N R is F3 with modifiers in xterm; any other R is a cursor position report.
      if (p.fields == 2 && p.Get(0) == 1 && p.Get(1) >= 2 && p.Get(1) <= 256) break;
      if (p.fields == 0) break;
      return MakeReply(ReplyKind::CursorPosition, p.Get(0), p.Get(1), length);
    default:
      break;
  }
  if (event == 3) return MakeSkip(length);
  mods |= ModsOf(p.Get(1));
  switch (final) {
    case 'A':
      return NavKey(Nav::Up, mods, length);
    case 'B':
      return NavKey(Nav::Down, mods, length);
    case 'C':
      return NavKey(Nav::Right, mods, length);
    case 'D':
      return NavKey(Nav::Left, mods, length);
    case 'H':
      return NavKey(Nav::Home, mods, length);
    case 'F':
      return NavKey(Nav::End, mods, length);
    case 'P':
      return MakeKey(FunctionCode(1, mods), mods, length);
    case 'Q':
      return MakeKey(FunctionCode(2, mods), mods, length);
    case 'R':
      return MakeKey(FunctionCode(3, mods), mods, length);
    case 'S':
      return MakeKey(FunctionCode(4, mods), mods, length);
    case 'Z':
      return MakeKey(key::ShiftTab, mods | ModShift, length);
    // rxvt: Shift+arrows
    case 'a':
      return NavKey(Nav::Up, mods | ModShift, length);
    case 'b':
      return NavKey(Nav::Down, mods | ModShift, length);
    case 'c':
      return NavKey(Nav::Right, mods | ModShift, length);
    case 'd':
      return NavKey(Nav::Left, mods | ModShift, length);
    default:
      return MakeSkip(length);
  }
}

constexpr size_t kMaxSequence = 64;

// ESC [ ... starting at bytes[0] == ESC, bytes[1] == '['.
Decoded DecodeCsi(std::string_view bytes, bool timedOut, int extraMods, const DecoderOptions& opt) {
  const size_t n = bytes.size();
  if (n < 3) {
    if (!timedOut) return {};
    return CodepointKey('[', 0, 0, extraMods | ModAlt, 2);  // Alt+[
  }
  if (bytes[2] == '[') {  // Linux console F1..F5: ESC [ [ A .. E
    if (n < 4) return timedOut ? MakeSkip(3) : Decoded{};
    char f = bytes[3];
    if (f >= 'A' && f <= 'E') return MakeKey(FunctionCode(f - 'A' + 1, extraMods), extraMods, 4);
    return MakeSkip(3);
  }
  size_t i = 2;
  char marker = 0;
  if (bytes[i] == '<' || bytes[i] == '=' || bytes[i] == '>' || bytes[i] == '?') marker = bytes[i++];
  size_t paramStart = i;
  while (i < n && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == ':')) ++i;
  size_t paramEnd = i;
  while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  std::string_view params = bytes.substr(paramStart, paramEnd - paramStart);
  std::string_view inter = bytes.substr(paramEnd, i - paramEnd);
  if (i >= n) {
    // rxvt's ESC [ n $ (Shift) ends with the $ itself.
    if (marker == 0 && inter == "$" && !params.empty() &&
        params.find(';') == std::string_view::npos)
      return CsiSequence(0, params, inter, 0, extraMods, opt, i);
    if (i > kMaxSequence) return MakeSkip(i);
    if (!timedOut) return {};
    return MakeSkip(i);
  }
  auto f = static_cast<uint8_t>(bytes[i]);
  if (f >= 0x40 && f <= 0x7E) {
    return CsiSequence(marker, params, inter, static_cast<char>(f), extraMods, opt, i + 1);
  }
  if (marker == 0 && inter == "$" && !params.empty() && params.find(';') == std::string_view::npos)
    return CsiSequence(0, params, inter, 0, extraMods, opt, i);
  // Broken sequence: drop what came before the byte that does not belong.
  return MakeSkip(i);
}

// ESC O x: SS3 keys (cursor and keypad keys in application mode, F1..F4).
Decoded DecodeSs3(std::string_view bytes, bool timedOut, int extraMods) {
  const size_t n = bytes.size();
  if (n < 3) {
    if (!timedOut) return {};
    return CodepointKey('o', 0, 0, extraMods | ModAlt, 2);  // Alt+O
  }
  size_t i = 2;
  int param = 0;
  while (i < n && i < 6 && bytes[i] >= '0' && bytes[i] <= '9')
    param = param * 10 + (bytes[i++] - '0');
  if (i >= n) return timedOut ? MakeSkip(i) : Decoded{};
  int mods = extraMods | ModsOf(param);
  size_t len = i + 1;
  char f = bytes[i];
  switch (f) {
    case 'A':
      return NavKey(Nav::Up, mods, len);
    case 'B':
      return NavKey(Nav::Down, mods, len);
    case 'C':
      return NavKey(Nav::Right, mods, len);
    case 'D':
      return NavKey(Nav::Left, mods, len);
    case 'H':
      return NavKey(Nav::Home, mods, len);
    case 'F':
      return NavKey(Nav::End, mods, len);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return MakeKey(FunctionCode(f - 'P' + 1, mods), mods, len);
    case 'M':
      return CodepointKey(13, 0, 0, mods, len);
    // rxvt: Ctrl+arrows
    case 'a':
      return NavKey(Nav::Up, mods | ModCtrl, len);
    case 'b':
      return NavKey(Nav::Down, mods | ModCtrl, len);
    case 'c':
      return NavKey(Nav::Right, mods | ModCtrl, len);
    case 'd':
      return NavKey(Nav::Left, mods | ModCtrl, len);
    default:
      break;
  }
  if (f >= 'j' && f <= 'y') {  // application keypad
    static constexpr char kPad[] = "*+,-./0123456789";
    return CodepointKey(static_cast<char32_t>(kPad[f - 'j']), 0, 0, mods, len);
  }
  if (f == 'X') return CodepointKey('=', 0, 0, mods, len);
  return MakeSkip(len);
}

Decoded DecodeText(std::string_view bytes, bool timedOut, int extraMods, const DecoderOptions& opt,
                   size_t offset);

// Bytes starting with ESC.
Decoded DecodeEsc(std::string_view bytes, bool timedOut, int extraMods, const DecoderOptions& opt) {
  if (bytes.size() < 2) return timedOut ? MakeKey(key::Esc, extraMods, 1) : Decoded{};
  auto b1 = static_cast<uint8_t>(bytes[1]);
  if (b1 == '[') return DecodeCsi(bytes, timedOut, extraMods, opt);
  if (b1 == 'O') return DecodeSs3(bytes, timedOut, extraMods);
  if (b1 == kEsc) {
    // ESC ESC [ ... and ESC ESC O ...: a sequence with Alt (rxvt); otherwise the first
    // ESC is an Esc key of its own.
    if (extraMods == 0 && bytes.size() >= 3 && (bytes[2] == '[' || bytes[2] == 'O')) {
      Decoded inner = DecodeEsc(bytes.substr(1), timedOut, ModAlt, opt);
      if (inner.Kind == DecodeKind::NeedMore) return inner;
      if (inner.Kind == DecodeKind::Skip && inner.Length <= 2) return MakeKey(key::Esc, 0, 1);
      inner.Length += 1;
      return inner;
    }
    if (bytes.size() < 3 && !timedOut) return {};
    return MakeKey(key::Esc, extraMods, 1);
  }
  // ESC + key: Alt with that key.
  Decoded inner = DecodeText(bytes, timedOut, extraMods | ModAlt, opt, 1);
  if (inner.Kind == DecodeKind::NeedMore && timedOut) return MakeKey(key::Esc, extraMods, 1);
  return inner;
}

// A character key (or control byte) at bytes[offset]; the result counts the bytes from 0.
Decoded DecodeText(std::string_view bytes, bool timedOut, int mods, const DecoderOptions& opt,
                   size_t offset) {
  std::string_view rest = bytes.substr(offset);
  auto b = static_cast<uint8_t>(rest[0]);
  if (b < 0x20 || b == 0x7F) {
    if (HasAlt(mods)) {
      // Alt with Backspace, Tab, Enter or a Ctrl+letter.
      if (b == opt.Erase) return MakeKey(key::Backspace, mods, offset + 1);
      if (b == 0x08 || b == 0x7F) return MakeKey(key::CtrlBackspace, mods | ModCtrl, offset + 1);
      return CodepointKey(b, 0, 0, mods, offset + 1);
    }
    return ControlByte(b, mods, opt, offset + 1);
  }
  if (b < 0x80) return CodepointKey(b, 0, 0, mods, offset + 1);
  if (opt.Utf8) {
    char32_t cp;
    size_t len;
    switch (DecodeUtf8(rest, cp, len)) {
      case Utf8Status::Ok: {
        uint8_t c;
        if (!UnicodeToCp437(cp, c)) return Untypable(cp, mods, offset + len);
        if (HasAlt(mods)) return CodepointKey(cp, 0, 0, mods, offset + len);
        return MakeChar(c, mods, offset + len);
      }
      case Utf8Status::Incomplete:
        if (!timedOut) return {};
        break;
      case Utf8Status::Invalid:
        break;
    }
  }
  // 8-bit meta: the byte with its top bit cleared, with Alt.
  const char lowByte = static_cast<char>(b & 0x7F);
  std::string_view low(&lowByte, 1);
  Decoded d = DecodeText(low, true, mods | ModAlt, opt, 0);
  d.Length = offset + 1;
  return d;
}

}  // namespace

Decoded DecodeKey(std::string_view bytes, bool escTimedOut, const DecoderOptions& options) {
  if (bytes.empty()) return {};
  if (static_cast<uint8_t>(bytes[0]) == kEsc) return DecodeEsc(bytes, escTimedOut, 0, options);
  return DecodeText(bytes, escTimedOut, 0, options, 0);
}

void HeldModifiers::Apply(const ModifierEvent& event) {
  auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(event.Key));
  if (event.Down)
    Keys |= bit;
  else
    Keys &= static_cast<uint8_t>(~bit);
  Locks = event.Locks;
}

void HeldModifiers::Reconcile(uint8_t keyShift) {
  constexpr uint8_t shiftKeys = (1u << 0) | (1u << 3), ctrlKeys = (1u << 1) | (1u << 4),
                    altKeys = (1u << 2) | (1u << 5);
  if (!(keyShift & (ShiftLeft | ShiftRight))) Keys &= static_cast<uint8_t>(~shiftKeys);
  if (!(keyShift & ShiftCtrl)) Keys &= static_cast<uint8_t>(~ctrlKeys);
  if (!(keyShift & ShiftAlt)) Keys &= static_cast<uint8_t>(~altKeys);
  Locks = keyShift & (ShiftCapsLock | ShiftNumLock);
}

uint8_t HeldModifiers::Flags() const {
  uint8_t f = Locks;
  if (Keys & (1u << static_cast<unsigned>(ModifierKey::LeftShift))) f |= ShiftLeft;
  if (Keys & (1u << static_cast<unsigned>(ModifierKey::RightShift))) f |= ShiftRight;
  if (Keys & ((1u << static_cast<unsigned>(ModifierKey::LeftCtrl)) |
              (1u << static_cast<unsigned>(ModifierKey::RightCtrl))))
    f |= ShiftCtrl;
  if (Keys & ((1u << static_cast<unsigned>(ModifierKey::LeftAlt)) |
              (1u << static_cast<unsigned>(ModifierKey::RightAlt))))
    f |= ShiftAlt;
  return f;
}

}  // namespace pellmar::platform
