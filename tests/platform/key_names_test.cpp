// Key names: every code's name reads back to it, key scripts, and the terminal form of a
// name, which the key decoder must read back to the same code.
#include "platform/key_names.hpp"

#include <gtest/gtest.h>

#include "platform/key_decoder.hpp"
#include "platform/keys.hpp"

namespace pellmar::platform {
namespace {

TEST(KeyNames, NamesOfCodes) {
  const std::pair<uint8_t, const char*> cases[] = {
      {key::F1, "<f1>"},
      {key::ShiftF5, "<s-f5>"},
      {key::CtrlPgDn, "<c-pgdn>"},
      {key::AltF7, "<a-f7>"},
      {key::Enter, "<enter>"},
      {key::Esc, "<esc>"},
      {key::CtrlA, "<c-a>"},
      {'a', "a"},
      {'<', "<lt>"},
      {' ', "<space>"},
      {key::AltR, "<a-r>"},
      {key::Alt1, "<a-1>"},
      {key::AltMinus, "<a-->"},
      {key::CtrlBackslash, "<c-\\>"},
      {key::AltF12, "<a-f12>"},
      {key::ShiftTab, "<s-tab>"},
      {key::SwitchPanels, "<202>"},
      {key::WidthLeft, "<157>"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(KeyName(code), name) << int(code);
  EXPECT_EQ(KeyNames("\x01x\r"), "<c-a>x<enter>");
}

TEST(KeyNames, AltCodesOfLettersAndDigits) {
  const std::pair<char, const char*> letters[] = {{'A', "<a-a>"}, {'q', "<a-q>"}, {'P', "<a-p>"},
                                                  {'L', "<a-l>"}, {'Z', "<a-z>"}, {'M', "<a-m>"}};
  for (const auto& [c, name] : letters) EXPECT_EQ(KeyName(AltLetterCode(c)), name) << c;
  EXPECT_EQ(AltLetterCode('1'), 0);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(AltCodeChar(AltLetterCode(c)), c);
  const std::pair<uint8_t, char> chars[] = {
      {key::Alt1, '1'},     {key::Alt8, '8'},         {key::Alt9, '9'}, {key::Alt0, '0'},
      {key::AltMinus, '-'}, {key::AltLeftBracket, 0}, {key::F1, 0}};
  for (const auto& [code, c] : chars) EXPECT_EQ(AltCodeChar(code), c) << KeyName(code);
}

TEST(KeyNames, EveryCodeReadsBack) {
  for (int c = 1; c < 256; ++c) {
    auto code = static_cast<uint8_t>(c);
    EXPECT_EQ(KeyCodes(KeyName(code)), std::string(1, static_cast<char>(code))) << KeyName(code);
  }
}

TEST(KeyNames, Scripts) {
  struct Case {
    const char* script;
    std::optional<std::string> codes;
  };
  const Case cases[] = {
      {"dir *.txt<enter>", "dir *.txt\r"},
      {"<f5><ENTER>", "\xBF\r"},
      {"<C-S-F1><c-s-f10>", "\x85\x8E"},  // the hotkey codes
      {"<bs><gt><c-space>", "\x08> "},
      {"\xC3\xA9t\xC3\xA9", "\x82t\x82"},  // UTF-8 text in code page 437
      {"a<b", "a<b"},
      {"<>", "<>"},
      {"<nosuchkey>", std::nullopt},
      {"x<f13>", std::nullopt},
      {"\xE2\x82", std::nullopt},  // broken UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodes(c.script), c.codes) << c.script;
}

TEST(KeyNames, TerminalBytes) {
  const std::pair<const char*, std::string> cases[] = {
      {"<f1>", "\x1bOP"},
      {"<f5>", "\x1b[15~"},
      {"<s-f1>", "\x1b[1;2P"},
      {"<a-f7>", "\x1b[18;3~"},
      {"<c-s-f2>", "\x1b[1;6Q"},
      {"<c-pgdn>", "\x1b[6;5~"},
      {"<c-left>", "\x1b[1;5D"},
      {"<up>", "\x1b[A"},
      {"<home>", "\x1b[H"},
      {"<tab>", "\t"},
      {"<s-tab>", "\x1b[Z"},
      {"<enter>", "\r"},
      {"<c-enter>", "\x1b[27;5;13~"},
      {"<s-enter>", "\x1b[27;2;13~"},
      {"<esc>", "\x1b"},
      {"<backspace>", "\x7f"},
      {"<c-backspace>", "\x08"},
      {"<a-x>", "\x1bx"},
      {"<c-a>", "\x01"},
      {"<c-\\>", "\x1c"},
      {"dir *.txt<enter>", "dir *.txt\r"},
      {"<F12>", "\x1b[24~"},
      {"a<b", "a<b"},
      {"<nosuchkey>", ""},
      {"<202>", ""},
  };
  for (const auto& [script, bytes] : cases) EXPECT_EQ(KeyBytes(script), bytes) << script;
}

// What a name types in a terminal is what the decoder reads as that name's code. (The
// Ctrl+Shift function keys are the exception by design: the terminal sends Ctrl+Fn with
// Shift held, and the command line makes the hotkey code of it.)
TEST(KeyNames, TheDecoderReadsEveryNameBack) {
  for (int c = 1; c < 256; ++c) {
    const std::string name = KeyName(static_cast<uint8_t>(c));
    const std::string bytes = KeyBytes(name);
    if (bytes.empty() || name.rfind("<c-s-", 0) == 0) continue;
    Decoded d = DecodeKey(bytes, false, {});
    if (d.Kind == DecodeKind::NeedMore) d = DecodeKey(bytes, true, {});
    ASSERT_EQ(d.Kind, DecodeKind::Key) << name;
    EXPECT_EQ(d.Length, bytes.size()) << name;
    EXPECT_EQ(KeyName(d.Key.Code), name);
  }
}

}  // namespace
}  // namespace pellmar::platform
