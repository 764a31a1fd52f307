// Key names and key scripts. The names of the codes are one table, built once; reading a
// name looks it up there (with a few other spellings: "<bs>", "<gt>", "<c-s-f1>"), and the
// terminal form is built from the name's modifiers and base key the way xterm does it.
#include "platform/key_names.hpp"

#include <array>
#include <map>

#include "platform/cp437.hpp"
#include "platform/keys.hpp"

namespace pellmar::platform {

namespace {

// Alt+letter codes follow the position of the key on the keyboard, not the alphabet. Each row is a
// run of consecutive codes, so the code of a letter is FirstCode plus its index: 'e' is at index 2
// of the first row and gets AltQ + 2.
struct LetterRow {
  const char* Letters;
  uint8_t FirstCode;
};
constexpr LetterRow LetterRows[] = {
    {"qwertyuiop", key::AltQ}, {"asdfghjkl", key::AltA}, {"zxcvbnm", key::AltZ}};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The name between the brackets, empty for a code named by its number.
std::string BaseName(uint8_t c) {
  using namespace key;
  // Looked up before the ranges below, so a code that also falls in a range keeps the name given
  // here: Tab is 9 and would otherwise come out as "c-i". '<' needs a name because a bare one can
  // open a "<name>" in a script.
  static const std::map<uint8_t, std::string> named = {
      {Backspace, "backspace"},
      {Tab, "tab"},
      {CtrlEnter, "c-enter"},
      {Enter, "enter"},
      {Esc, "esc"},
      {CtrlBackslash, "c-\\"},
      {CtrlRightBracket, "c-]"},
      {CtrlCaret, "c-^"},
      {CtrlUnderscore, "c-_"},
      {Space, "space"},
      {'<', "lt"},
      {CtrlBackspace, "c-backspace"},
      {Alt9, "a-9"},
      {Alt0, "a-0"},
      {AltMinus, "a--"},
      {AltEquals, "a-="},
      {CtrlPgUp, "c-pgup"},
      {F11, "f11"},
      {F12, "f12"},
      {ShiftF11, "s-f11"},
      {ShiftF12, "s-f12"},
      {CtrlF11, "c-f11"},
      {CtrlF12, "c-f12"},
      {AltF11, "a-f11"},
      {AltF12, "a-f12"},
      {141, "c-s-f9"},
      {CtrlShiftF10, "c-s-f10"},
      {ShiftTab, "s-tab"},
      {AltLeftBracket, "a-["},
      {AltRightBracket, "a-]"},
      {AltEnter, "a-enter"},
      {AltSemicolon, "a-;"},
      {AltQuote, "a-'"},
      {AltBacktick, "a-`"},
      {AltStar, "a-*"},
      {AltSpace, "a-space"},
      {Home, "home"},
      {Up, "up"},
      {PgUp, "pgup"},
      {Left, "left"},
      {Right, "right"},
      {End, "end"},
      {Down, "down"},
      {PgDn, "pgdn"},
      {Ins, "ins"},
      {Del, "del"},
      {CtrlLeft, "c-left"},
      {CtrlRight, "c-right"},
      {CtrlEnd, "c-end"},
      {CtrlPgDn, "c-pgdn"},
      {CtrlHome, "c-home"},
  };
  if (auto it = named.find(c); it != named.end()) return it->second;
  if (c >= CtrlA && c <= CtrlZ) return std::string("c-") + static_cast<char>('a' + c - CtrlA);
  if (c > Space && c < 127) return {};  // a character names itself
  if (c >= Alt1 && c <= Alt8) return std::string("a-") + static_cast<char>('1' + c - Alt1);
  for (const auto& row : LetterRows)
    for (int i = 0; row.Letters[i]; ++i)
      if (c == row.FirstCode + i) return std::string("a-") + row.Letters[i];
  // Ten consecutive codes per modifier, so CtrlF1 + 4 gives "c-f5". F11 and F12 lie outside these
  // runs and have entries in the map above.
  const std::pair<uint8_t, const char*> runs[] = {
      {F1, ""}, {ShiftF1, "s-"}, {CtrlF1, "c-"}, {AltF1, "a-"}};
  for (const auto& [first, prefix] : runs)
    if (c >= first && c < first + 10)
      return prefix + std::string("f") + std::to_string(c - first + 1);
  // A code without a name is written as its decimal number. NameTable takes its names from here,
  // so the number can be read back too.
  return std::to_string(c);
}

const std::map<std::string, uint8_t>& NameTable() {
  static const std::map<std::string, uint8_t> table = [] {
    std::map<std::string, uint8_t> t;
    for (int c = 1; c < 256; ++c) {
      std::string name = BaseName(static_cast<uint8_t>(c));
      // Characters that name themselves get no entry, so "<65>" is refused while a plain A is
      // accepted.
      if (!name.empty()) t.emplace(name, static_cast<uint8_t>(c));
    }
    // Other spellings of the same keys.
    t.emplace("bs", key::Backspace);
    t.emplace("gt", '>');
    t.emplace("c-space", key::Space);
    t.emplace("c-[", key::Esc);
    // BaseName supplies only F9 and F10 of this group. emplace leaves names already in the table
    // alone, so those two keep the codes they have.
    for (int i = 0; i < 10; ++i) t.emplace("c-s-f" + std::to_string(i + 1), key::CtrlShiftF1 + i);
    return t;
  }();
  return table;
}

// One named key with modifiers (Shift 1, Alt 2, Ctrl 4) as xterm sends it.
std::string XtermKey(const std::string& name, int mods) {
  const std::string csi = "\x1b[";
  // The xterm parameter is 1 plus the modifier bits: "c-s-up" has mods 4 + 1 = 5 and becomes ESC [
  // 1 ; 6 A.
  const std::string n = std::to_string(1 + mods);
  static const std::map<std::string, char> kSs3 = {
      {"f1", 'P'}, {"f2", 'Q'}, {"f3", 'R'}, {"f4", 'S'}};
  static const std::map<std::string, char> kCursor = {{"up", 'A'},   {"down", 'B'}, {"right", 'C'},
                                                      {"left", 'D'}, {"home", 'H'}, {"end", 'F'}};
  static const std::map<std::string, int> kTilde = {
      {"ins", 2}, {"del", 3}, {"pgup", 5}, {"pgdn", 6}, {"f5", 15},  {"f6", 17},
      {"f7", 18}, {"f8", 19}, {"f9", 20},  {"f10", 21}, {"f11", 23}, {"f12", 24}};
  // F1 to F4 are sent as ESC O and a letter when plain, but switch to the CSI form with a
  // modifier, since that form has room for the parameter.
  if (auto it = kSs3.find(name); it != kSs3.end())
    return mods ? csi + "1;" + n + it->second : std::string("\x1bO") + it->second;
  if (auto it = kCursor.find(name); it != kCursor.end())
    return mods ? csi + "1;" + n + it->second : csi + it->second;
  if (auto it = kTilde.find(name); it != kTilde.end())
    return csi + std::to_string(it->second) + (mods ? ";" + n : "") + "~";
  // The keys from here on are mostly single bytes with no parameter, so Alt becomes an ESC in
  // front. rest keeps only Shift and Ctrl for the tests below.
  std::string prefix = (mods & 2) ? "\x1b" : "";
  int rest = mods & ~2;
  if (name == "tab") return rest & 1 ? csi + "Z" : prefix + "\t";
  // A carriage return cannot show Shift or Ctrl, so these use the modifyOtherKeys form, with Alt
  // counted in its parameter: "c-enter" gives ESC [ 27 ; 5 ; 13 ~.
  if (name == "enter")
    return rest ? csi + "27;" + std::to_string(1 + mods) + ";13~" : prefix + "\r";
  if (name == "esc") return prefix + "\x1b";
  if (name == "backspace" || name == "bs") return prefix + (rest & 4 ? "\x08" : "\x7f");
  // The NUL is built with an explicit length. As a string literal it would be an empty string,
  // which KeyBytes takes as a refused name.
  if (name == "space") return prefix + (rest & 4 ? std::string(1, '\0') : " ");
  if (name == "lt") return prefix + "<";
  if (name == "gt") return prefix + ">";
  if (name.size() == 1) {
    char c = name[0];
    if (rest & 4) {
      if (c >= 'a' && c <= 'z') return prefix + static_cast<char>(c - 'a' + 1);
      if (c == '\\') return prefix + "\x1c";
      if (c == ']') return prefix + "\x1d";
      if (c == '[') return prefix + "\x1b";
      if (c == '^') return prefix + "\x1e";
      if (c == '_') return prefix + "\x1f";
      // Ctrl with any other character, such as "c-5", has no byte here; the empty result makes
      // KeyBytes give up on the script.
      return {};
    }
    // WalkScript has lower-cased the name, so a capital has to be asked for with Shift: "a-s-x"
    // gives ESC X.
    if ((rest & 1) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return prefix + c;
  }
  return {};
}

// Walks a script: text goes to onText a character (or UTF-8 sequence) at a time, each
// "<name>" to onName with the lower-case name. False when onName refuses a name.
template <typename Text, typename Name>
bool WalkScript(std::string_view script, Text onText, Name onName) {
  size_t i = 0;
  while (i < script.size()) {
    // A '<' with no '>' after it, or directly followed by one, is ordinary text: "a<b" is three
    // characters and "<>" is two.
    size_t close = script[i] == '<' ? script.find('>', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos || close == i + 1) {
      size_t len = 1;
      if (static_cast<uint8_t>(script[i]) >= 0x80) {
        char32_t cp;
        // Broken UTF-8 is handed on one byte at a time, so the walk still advances. KeyCodes then
        // refuses that byte, while KeyBytes passes it through unchanged.
        if (DecodeUtf8(script.substr(i), cp, len) != Utf8Status::Ok) len = 1;
      }
      if (!onText(script.substr(i, len))) return false;
      i += len;
      continue;
    }
    if (!onName(Lower(script.substr(i + 1, close - i - 1)))) return false;
    i = close + 1;
  }
  return true;
}

}  // namespace

// Only printable ASCII comes out bare. Codes from 128 up are bracketed even if they were typed as
// characters, because the byte alone does not tell a CP437 character from an extended key.
std::string KeyName(uint8_t code) {
  std::string base = BaseName(code);
  if (base.empty()) return std::string(1, static_cast<char>(code));
  return "<" + base + ">";
}

std::string KeyNames(std::string_view codes) {
  std::string out;
  for (char c : codes) out += KeyName(static_cast<uint8_t>(c));
  return out;
}

std::optional<std::string> KeyCodes(std::string_view script) {
  std::string out;
  bool ok = WalkScript(
      script,
      [&](std::string_view text) {
        if (static_cast<uint8_t>(text[0]) < 0x80) {
          out += text[0];
          return true;
        }
        char32_t cp;
        size_t len;
        uint8_t c;
        // One character that has no CP437 form fails the whole script; nothing is dropped
        // silently.
        if (DecodeUtf8(text, cp, len) != Utf8Status::Ok || !UnicodeToCp437(cp, c)) return false;
        out += static_cast<char>(c);
        return true;
      },
      [&](const std::string& name) {
        const auto& table = NameTable();
        auto it = table.find(name);
        if (it == table.end()) return false;
        out += static_cast<char>(it->second);
        return true;
      });
  if (!ok) return std::nullopt;
  return out;
}

// The result is empty when a name is refused, even if earlier keys had already been converted.
std::string KeyBytes(std::string_view script) {
  std::string out;
  bool ok = WalkScript(
      script,
      [&](std::string_view text) {
        out += text;
        return true;
      },
      [&](std::string name) {
        int mods = 0;
        // Prefixes are peeled off in any order and added up: "c-s-f1" leaves "f1" with mods 5. The
        // length test keeps a key that is itself a dash: "a--" loses "a-" and leaves "-".
        while (name.size() > 2 && name[1] == '-') {
          if (name[0] == 's')
            mods |= 1;
          else if (name[0] == 'a')
            mods |= 2;
          else if (name[0] == 'c')
            mods |= 4;
          else
            break;
          name.erase(0, 2);
        }
        std::string bytes = XtermKey(name, mods);
        out += bytes;
        return !bytes.empty();
      });
  return ok ? out : std::string();
}

// Either case gives the same code. 0 means the character is not a letter, and the key decoder then
// tries its digits and punctuation.
uint8_t AltLetterCode(char letter) {
  char low = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  for (const auto& row : LetterRows)
    for (int i = 0; row.Letters[i]; ++i)
      if (row.Letters[i] == low) return static_cast<uint8_t>(row.FirstCode + i);
  return 0;
}

// Reverse of AltLetterCode, but the letter comes back as a capital. Besides letters it knows the
// digits and minus; any other code gives 0.
char AltCodeChar(uint8_t code) {
  for (const auto& row : LetterRows)
    for (int i = 0; row.Letters[i]; ++i)
      if (row.FirstCode + i == code) return static_cast<char>(row.Letters[i] - 'a' + 'A');
  if (code >= key::Alt1 && code <= key::Alt8) return static_cast<char>('1' + (code - key::Alt1));
  if (code == key::Alt9) return '9';
  if (code == key::Alt0) return '0';
  if (code == key::AltMinus) return '-';
  return 0;
}

}  // namespace pellmar::platform
