// The key decoder: terminal bytes of each flavour in, DOS key codes and shift flags out.
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_names.hpp"
#include "platform/keys.hpp"

namespace pellmar::platform {
namespace {

constexpr uint8_t S = ShiftLeft, C = ShiftCtrl, A = ShiftAlt;

struct KeyCase {
  std::string bytes;
  std::string key;  // the key's name
  uint8_t shift;
};

// Decodes a whole sequence; it must come out as one key using every byte.
void ExpectKeys(const std::vector<KeyCase>& cases, const DecoderOptions& opt = {}) {
  for (const auto& c : cases) {
    Decoded d = DecodeKey(c.bytes, false, opt);
    if (d.Kind == DecodeKind::NeedMore) d = DecodeKey(c.bytes, true, opt);
    SCOPED_TRACE(testing::Message() << "bytes: " << testing::PrintToString(c.bytes));
    ASSERT_EQ(d.Kind, DecodeKind::Key);
    EXPECT_EQ(d.Length, c.bytes.size());
    EXPECT_EQ(KeyName(d.Key.Code), c.key);
    EXPECT_EQ(d.Key.Shift, c.shift);
  }
}

TEST(KeyDecoder, XtermFunctionKeysWithModifiers) {
  ExpectKeys({
      {"\x1bOP", "<f1>", 0},           {"\x1bOS", "<f4>", 0},        {"\x1b[15~", "<f5>", 0},
      {"\x1b[17~", "<f6>", 0},         {"\x1b[21~", "<f10>", 0},     {"\x1b[23~", "<f11>", 0},
      {"\x1b[24~", "<f12>", 0},        {"\x1b[1;2P", "<s-f1>", S},   {"\x1b[15;2~", "<s-f5>", S},
      {"\x1b[21;2~", "<s-f10>", S},    {"\x1b[1;5Q", "<c-f2>", C},   {"\x1b[21;5~", "<c-f10>", C},
      {"\x1b[1;3P", "<a-f1>", A},      {"\x1b[21;3~", "<a-f10>", A}, {"\x1b[1;6P", "<c-f1>", C | S},
      {"\x1b[20;6~", "<c-f9>", C | S}, {"\x1b[23;2~", "<s-f11>", S}, {"\x1b[24;2~", "<s-f12>", S},
      {"\x1b[23;5~", "<c-f11>", C},    {"\x1b[24;5~", "<c-f12>", C}, {"\x1b[23;3~", "<a-f11>", A},
      {"\x1b[24;3~", "<a-f12>", A},    {"\x1b[1;5R", "<c-f3>", C},   {"\x1b[1;7S", "<a-f4>", C | A},
      {"\x1bO2P", "<s-f1>", S},  // old xterm form
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectKeys({
      {"\x1b[A", "<up>", 0},        {"\x1b[B", "<down>", 0},       {"\x1b[C", "<right>", 0},
      {"\x1b[D", "<left>", 0},      {"\x1bOA", "<up>", 0},         {"\x1b[H", "<home>", 0},
      {"\x1b[F", "<end>", 0},       {"\x1bOH", "<home>", 0},       {"\x1b[1~", "<home>", 0},
      {"\x1b[4~", "<end>", 0},      {"\x1b[7~", "<home>", 0},      {"\x1b[8~", "<end>", 0},
      {"\x1b[2~", "<ins>", 0},      {"\x1b[3~", "<del>", 0},       {"\x1b[5~", "<pgup>", 0},
      {"\x1b[6~", "<pgdn>", 0},     {"\x1b[5;5~", "<c-pgup>", C},  {"\x1b[6;5~", "<c-pgdn>", C},
      {"\x1b[1;5D", "<c-left>", C}, {"\x1b[1;5C", "<c-right>", C}, {"\x1b[1;5H", "<c-home>", C},
      {"\x1b[1;5F", "<c-end>", C},  {"\x1b[1;5A", "<up>", C},      {"\x1b[3;5~", "<del>", C},
      {"\x1b[1;2A", "<up>", S},     {"\x1b[1;3B", "<down>", A},    {"\x1b[Z", "<s-tab>", S},
      {"\x1b[3;2~", "<del>", S},
  });
}

TEST(KeyDecoder, LinuxConsoleAndRxvtForms) {
  ExpectKeys({
      {"\x1b[[A", "<f1>", 0},
      {"\x1b[[E", "<f5>", 0},
      {"\x1b[25~", "<s-f1>", S},
      {"\x1b[26~", "<s-f2>", S},
      {"\x1b[28~", "<s-f3>", S},
      {"\x1b[34~", "<s-f8>", S},
      {"\x1b[11~", "<f1>", 0},
      {"\x1b[14~", "<f4>", 0},
  });
  DecoderOptions rxvt;
  rxvt.Flavor = KeyFlavor::Rxvt;
  ExpectKeys(
      {
          {"\x1b[25~", "<s-f3>", S},   // Shift+F3
          {"\x1b[34~", "<s-f10>", S},  // Shift+F10
          {"\x1b[11^", "<c-f1>", C},
          {"\x1b[7^", "<c-home>", C},
          {"\x1b[23$", "<s-f11>", S},
          {"\x1b[11@", "<c-f1>", C | S},
          {"\x1bOd", "<c-left>", C},
          {"\x1b[a", "<up>", S},
          {"\x1b\x1b[A", "<up>", A},
          {"\x1b\x1b[11~", "<a-f1>", A},
      },
      rxvt);
}

TEST(KeyDecoder, CharactersAndControlKeys) {
  ExpectKeys({
      {"a", "a", 0},
      {"~", "~", 0},
      {"\x01", "<c-a>", C},
      {"\x1a", "<c-z>", C},
      {"\x03", "<c-c>", C},
      {"\x1c", "<c-\\>", C},
      {"\t", "<tab>", 0},
      {"\r", "<enter>", 0},
      {"\n", "<c-enter>", C},
      {"\x7f", "<backspace>", 0},
      {"\x08", "<c-backspace>", C},
      {std::string(1, '\0'), "<space>", C},
      {"\xc3\xa9", KeyName(0x82), 0},      // é
      {"\xe2\x94\x80", KeyName(0xC4), 0},  // ─
      {"\xe2\x98\xba", KeyName(0x01), 0},  // ☺
  });
  // A terminal whose erase character is Ctrl+H has the two bytes the other way round.
  DecoderOptions eraseH;
  eraseH.Erase = 0x08;
  ExpectKeys({{"\x08", "<backspace>", 0}, {"\x7f", "<c-backspace>", C}}, eraseH);
}

TEST(KeyDecoder, TypedCharactersFromCode128AreMarkedAsCharacters) {
  struct Case {
    std::string bytes;
    uint8_t code;
    bool isChar;
  };
  const Case cases[] = {
      {"\xc3\xa9", 0x82, true},      // é types code 130, which is also the code of Alt+-
      {"\xe2\x96\x91", 0xB0, true},  // ░
      {"\x1b[1;3P", 232, false},     // Alt+F1
      {"\x1b[5;5~", 132, false},     // Ctrl+PgUp
      {"\x1b[233u", 0x82, true},     // é in the CSI u form
      {"a", 'a', false},
  };
  for (const auto& c : cases) {
    Decoded d = DecodeKey(c.bytes, true, {});
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ASSERT_EQ(d.Kind, DecodeKind::Key);
    EXPECT_EQ(d.Key.Code, c.code);
    EXPECT_EQ(d.Key.Char, c.isChar);
  }
}

TEST(KeyDecoder, AltAsEscPrefixAndAsMeta) {
  ExpectKeys({
      {"\x1bq", "<a-q>", A},
      {"\x1bp", "<a-p>", A},
      {"\x1b"
       "a",
       "<a-a>", A},
      {"\x1bl", "<a-l>", A},
      {"\x1bz", "<a-z>", A},
      {"\x1bm", "<a-m>", A},
      {"\x1bX", "<a-x>", A},
      {"\x1b"
       "1",
       "<a-1>", A},
      {"\x1b"
       "8",
       "<a-8>", A},
      {"\x1b"
       "9",
       "<a-9>", A},
      {"\x1b"
       "0",
       "<a-0>", A},
      {"\x1b-", "<a-->", A},
      {"\x1b=", "<a-=>", A},
      {"\x1b\x01", "<a-a>", C | A},
      {"\x1b\x7f", "<backspace>", A},
      {"\x1b\r", "<a-enter>", A},
  });
  // 8-bit meta: the top bit set on a byte that is not UTF-8.
  DecoderOptions latin;
  latin.Utf8 = false;
  ExpectKeys({{"\xe1", "<a-a>", A}, {"\xb1", "<a-1>", A}}, latin);
  ExpectKeys({{"\xf1", "<a-q>", A}});  // not a UTF-8 character once the Esc timeout ran out
  Decoded d = DecodeKey("\xe1x", false, {});
  EXPECT_EQ(d.Kind, DecodeKind::Key);
  EXPECT_EQ(KeyName(d.Key.Code), "<a-a>");  // then x stays for the next key
  EXPECT_EQ(d.Length, 1u);
}

TEST(KeyDecoder, EscAloneNeedsTheTimeout) {
  Decoded d = DecodeKey("\x1b", false, {});
  EXPECT_EQ(d.Kind, DecodeKind::NeedMore);
  d = DecodeKey("\x1b", true, {});
  ASSERT_EQ(d.Kind, DecodeKind::Key);
  EXPECT_EQ(KeyName(d.Key.Code), "<esc>");
  EXPECT_EQ(d.Length, 1u);
  // Esc pressed twice: the first is an Esc of its own.
  d = DecodeKey("\x1b\x1bx", false, {});
  EXPECT_EQ(KeyName(d.Key.Code), "<esc>");
  EXPECT_EQ(d.Length, 1u);
  // Unfinished sequences wait; at the timeout ESC [ and ESC O are Alt keys.
  for (std::string partial :
       {"\x1b[", "\x1bO", "\x1b[1;", "\x1b[[", "\x1b[15", "\xc3", "\xe2\x94"}) {
    EXPECT_EQ(DecodeKey(partial, false, {}).Kind, DecodeKind::NeedMore)
        << testing::PrintToString(partial);
    Decoded late = DecodeKey(partial, true, {});
    EXPECT_NE(late.Kind, DecodeKind::NeedMore);
    EXPECT_GE(late.Length, 1u);
    EXPECT_LE(late.Length, partial.size());
  }
  EXPECT_EQ(KeyName(DecodeKey("\x1b[", true, {}).Key.Code), "<a-[>");
  EXPECT_EQ(KeyName(DecodeKey("\x1bO", true, {}).Key.Code), "<a-o>");
}

TEST(KeyDecoder, ModifyOtherKeysAndCsiU) {
  ExpectKeys({
      {"\x1b[27;5;13~", "<c-enter>", C},
      {"\x1b[27;2;13~", "<enter>", S},
      {"\x1b[13;5u", "<c-enter>", C},
      {"\x1b[13;2u", "<enter>", S},
      {"\x1b[27;5;9~", "<tab>", C},
      {"\x1b[27;5;97~", "<c-a>", C},
      {"\x1b[27;3;97~", "<a-a>", A},
      {"\x1b[27;6;65~", "<c-a>", C | S},
      {"\x1b[27;2;33~", "!", S},
      {"\x1b[27;5;127~", "<c-backspace>", C},
  });
}

// A character that no key code can carry is a key of its own, which every reader refuses
// as it refuses a key it does not know.
TEST(KeyDecoder, CharactersWithoutACodePage437FormAreUntypableKeys) {
  const std::string untypable = KeyName(key::Untypable);
  ExpectKeys({
      {"\xe2\x82\xac", untypable, 0},      // the euro sign
      {"\xf0\x9f\x98\x80", untypable, 0},  // an emoji
      {"\x1b\xe2\x82\xac", untypable, A},  // with Alt
      {"\x1b[8364u", untypable, 0},        // kitty
      {"\x1b[101;;8364u", untypable, 0},   // kitty, the text of the E key on a euro layout
      {"\x1b[27;1;8364~", untypable, 0},   // modifyOtherKeys
  });
}

TEST(KeyDecoder, KittyKeyEvents) {
  ExpectKeys({
      {"\x1b[97;;97u", "a", 0},
      {"\x1b[97:65;2;65u", "A", S},
      {"\x1b[49:33;2u", "!", S},
      {"\x1b[97;2u", "A", S},
      {"\x1b[97;5u", "<c-a>", C},
      {"\x1b[97;3u", "<a-a>", A},
      {"\x1b[49;4u", "<a-1>", A | S},
      {"\x1b[27u", "<esc>", 0},
      {"\x1b[13u", "<enter>", 0},
      {"\x1b[9;2u", "<s-tab>", S},
      {"\x1b[127u", "<backspace>", 0},
      {"\x1b[127;5u", "<c-backspace>", C},
      {"\x1b[104;5u", "<backspace>", C},
      {"\x1b[13~", "<f3>", 0},
      {"\x1b[1;5P", "<c-f1>", C},
      {"\x1b[97;1:2u", "a", 0},  // repeat
      {"\x1b[97;65u", "a", ShiftCapsLock},
      {"\x1b[57399;129;48u", "0", ShiftNumLock},
      {"\x1b[57414u", "<enter>", 0},
      {"\x1b[57419;5u", "<up>", C},
  });
  // Releases give nothing; modifier keys report themselves.
  Decoded d = DecodeKey("\x1b[97;1:3u", false, {});
  EXPECT_EQ(d.Kind, DecodeKind::Skip);
  EXPECT_EQ(d.Length, 9u);
  EXPECT_EQ(DecodeKey("\x1b[15;1:3~", false, {}).Kind, DecodeKind::Skip);

  HeldModifiers held;
  for (std::string event : {"\x1b[57442;5u", "\x1b[57443;7u"}) {  // left Ctrl, then left Alt down
    d = DecodeKey(event, false, {});
    ASSERT_EQ(d.Kind, DecodeKind::Modifier);
    EXPECT_EQ(d.Length, event.size());
    held.Apply(d.Modifier);
  }
  EXPECT_EQ(held.Flags(), C | A);
  d = DecodeKey("\x1b[57447;2u", false, {});  // right Shift
  held.Apply(d.Modifier);
  EXPECT_EQ(held.Flags(), C | A | ShiftRight);
  d = DecodeKey("\x1b[57442;7:3u", false, {});  // left Ctrl up
  held.Apply(d.Modifier);
  EXPECT_EQ(held.Flags(), A | ShiftRight);
  held.Reconcile(S);  // a key came with Shift only: Alt was released unseen
  EXPECT_EQ(held.Flags(), ShiftRight);
}

TEST(KeyDecoder, TerminalRepliesAreNotKeys) {
  struct ReplyCase {
    std::string bytes;
    ReplyKind kind;
    int value;
  };
  for (const auto& c : std::vector<ReplyCase>{
           {"\x1b[?1u", ReplyKind::KittyFlags, 1},
           {"\x1b[?0u", ReplyKind::KittyFlags, 0},
           {"\x1b[?62;22c", ReplyKind::DeviceAttributes, 62},
           {"\x1b[?1;2c", ReplyKind::DeviceAttributes, 1},
           {"\x1b[12;40R", ReplyKind::CursorPosition, 12},
           {"\x1b[?2026;2$y", ReplyKind::ModeReport, 2026},
           {"\x1b[>1;4000;0c", ReplyKind::Other, 0},
       }) {
    Decoded d = DecodeKey(c.bytes, false, {});
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    ASSERT_EQ(d.Kind, DecodeKind::Reply);
    EXPECT_EQ(d.Length, c.bytes.size());
    EXPECT_EQ(d.Reply.Kind, c.kind);
    EXPECT_EQ(d.Reply.Value, c.value);
  }
}

TEST(KeyDecoder, BytesArriveOneAtATime) {
  // Every prefix of a sequence asks for more; the whole gives the key; what follows stays.
  for (std::string seq :
       {"\x1b[1;5P", "\x1b[27;5;13~", "\x1b[97:65;2;65u", "\x1b[[B", "\xe2\x94\x80"}) {
    for (size_t n = 1; n < seq.size(); ++n)
      EXPECT_EQ(DecodeKey(seq.substr(0, n), false, {}).Kind, DecodeKind::NeedMore)
          << testing::PrintToString(seq.substr(0, n));
    Decoded d = DecodeKey(seq + "x", false, {});
    EXPECT_EQ(d.Kind, DecodeKind::Key);
    EXPECT_EQ(d.Length, seq.size());
  }
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreSkipped) {
  struct SkipCase {
    std::string bytes;
    size_t length;
  };
  for (const auto& c : std::vector<SkipCase>{
           {"\x1b[I", 3},        // focus in
           {"\x1b[99~", 5},      // no such key
           {"\x1b[1;5\x01", 5},  // a control byte inside: the sequence is dropped, the byte stays
           {"\x1b[<0;3;4M", 9},  // mouse report
           {"\xc2\x85", 2},      // a C1 control character in UTF-8
       }) {
    Decoded d = DecodeKey(c.bytes, false, {});
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(d.Kind, DecodeKind::Skip);
    EXPECT_EQ(d.Length, c.length);
  }
}

}  // namespace
}  // namespace pellmar::platform
