#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellmar::platform {
namespace {

constexpr uint8_t S = ShiftLeft, C = ShiftCtrl, A = ShiftAlt;

struct KeyCase {
  std::string bytes;
  uint8_t code;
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
    EXPECT_EQ(d.Key.Code, c.code);
    EXPECT_EQ(d.Key.Shift, c.shift);
  }
}

TEST(KeyDecoder, XtermFunctionKeysWithModifiers) {
  ExpectKeys({
      {"\x1bOP", 187, 0},         {"\x1bOS", 190, 0},         {"\x1b[15~", 191, 0},
      {"\x1b[17~", 192, 0},       {"\x1b[21~", 196, 0},       {"\x1b[23~", 133, 0},
      {"\x1b[24~", 134, 0},       {"\x1b[1;2P", 212, S},      {"\x1b[15;2~", 216, S},
      {"\x1b[21;2~", 221, S},     {"\x1b[1;5Q", 223, C},      {"\x1b[21;5~", 231, C},
      {"\x1b[1;3P", 232, A},      {"\x1b[21;3~", 241, A},     {"\x1b[1;6P", 222, C | S},
      {"\x1b[20;6~", 230, C | S}, {"\x1b[23;2~", 135, S},     {"\x1b[24;2~", 136, S},
      {"\x1b[23;5~", 137, C},     {"\x1b[24;5~", 138, C},     {"\x1b[23;3~", 139, A},
      {"\x1b[24;3~", 140, A},     {"\x1b[1;5R", 224, C},      {"\x1b[1;7S", 235, C | A},
      {"\x1bO2P", 212, S},  // old xterm form
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectKeys({
      {"\x1b[A", 200, 0},      {"\x1b[B", 208, 0},      {"\x1b[C", 205, 0},      {"\x1b[D", 203, 0},
      {"\x1bOA", 200, 0},      {"\x1b[H", 199, 0},      {"\x1b[F", 207, 0},      {"\x1bOH", 199, 0},
      {"\x1b[1~", 199, 0},     {"\x1b[4~", 207, 0},     {"\x1b[7~", 199, 0},     {"\x1b[8~", 207, 0},
      {"\x1b[2~", 210, 0},     {"\x1b[3~", 211, 0},     {"\x1b[5~", 201, 0},     {"\x1b[6~", 209, 0},
      {"\x1b[5;5~", 132, C},   {"\x1b[6;5~", 246, C},   {"\x1b[1;5D", 243, C},   {"\x1b[1;5C", 244, C},
      {"\x1b[1;5H", 247, C},   {"\x1b[1;5F", 245, C},   {"\x1b[1;5A", 200, C},   {"\x1b[3;5~", 211, C},
      {"\x1b[1;2A", 200, S},   {"\x1b[1;3B", 208, A},   {"\x1b[Z", 143, S},      {"\x1b[3;2~", 211, S},
  });
}

TEST(KeyDecoder, LinuxConsoleAndRxvtForms) {
  ExpectKeys({
      {"\x1b[[A", 187, 0},  {"\x1b[[E", 191, 0},  {"\x1b[25~", 212, S}, {"\x1b[26~", 213, S},
      {"\x1b[28~", 214, S}, {"\x1b[34~", 219, S}, {"\x1b[11~", 187, 0}, {"\x1b[14~", 190, 0},
  });
  DecoderOptions rxvt;
  rxvt.Flavor = KeyFlavor::Rxvt;
  ExpectKeys({
      {"\x1b[25~", 214, S},  // Shift+F3
      {"\x1b[34~", 221, S},  // Shift+F10
      {"\x1b[11^", 222, C},  {"\x1b[7^", 247, C},   {"\x1b[23$", 135, S}, {"\x1b[11@", 222, C | S},
      {"\x1bOd", 243, C},    {"\x1b[a", 200, S},    {"\x1b\x1b[A", 200, A}, {"\x1b\x1b[11~", 232, A},
  }, rxvt);
}

TEST(KeyDecoder, CharactersAndControlKeys) {
  ExpectKeys({
      {"a", 'a', 0},       {"~", '~', 0},       {"\x01", 1, C},     {"\x1a", 26, C},   {"\x03", 3, C},
      {"\x1c", 28, C},     {"\t", 9, 0},        {"\r", 13, 0},      {"\n", 10, C},     {"\x7f", 8, 0},
      {"\x08", 127, C},    {std::string(1, '\0'), 32, C},     {"\xc3\xa9", 0x82, 0},                 // é
      {"\xe2\x94\x80", 0xC4, 0},                                                        // ─
      {"\xe2\x98\xba", 0x01, 0},                                                        // ☺
  });
  // A terminal whose erase character is Ctrl+H has the two bytes the other way round.
  DecoderOptions eraseH;
  eraseH.Erase = 0x08;
  ExpectKeys({{"\x08", 8, 0}, {"\x7f", 127, C}}, eraseH);
}

TEST(KeyDecoder, TypedCharactersFromCode128AreMarkedAsCharacters) {
  struct Case {
    std::string bytes;
    uint8_t code;
    bool isChar;
  };
  const Case cases[] = {
      {"\xc3\xa9", 0x82, true},       // é types code 130, which is also the code of Alt+-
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
      {"\x1bq", 144, A},    {"\x1bp", 153, A},   {"\x1b" "a", 158, A}, {"\x1bl", 166, A},
      {"\x1bz", 172, A},    {"\x1bm", 178, A},   {"\x1bX", 173, A},    {"\x1b" "1", 248, A},
      {"\x1b" "8", 255, A}, {"\x1b" "9", 128, A}, {"\x1b" "0", 129, A}, {"\x1b-", 130, A},
      {"\x1b=", 131, A},    {"\x1b\x01", 158, C | A},
      {"\x1b\x7f", 8, A},   {"\x1b\r", 156, A},
  });
  // 8-bit meta: the top bit set on a byte that is not UTF-8.
  DecoderOptions latin;
  latin.Utf8 = false;
  ExpectKeys({{"\xe1", 158, A}, {"\xb1", 248, A}}, latin);
  ExpectKeys({{"\xf1", 144, A}});  // not a UTF-8 character once the Esc timeout ran out
  Decoded d = DecodeKey("\xe1x", false, {});
  EXPECT_EQ(d.Kind, DecodeKind::Key);
  EXPECT_EQ(d.Key.Code, 158);  // Alt+A, then x stays for the next key
  EXPECT_EQ(d.Length, 1u);
}

TEST(KeyDecoder, EscAloneNeedsTheTimeout) {
  Decoded d = DecodeKey("\x1b", false, {});
  EXPECT_EQ(d.Kind, DecodeKind::NeedMore);
  d = DecodeKey("\x1b", true, {});
  ASSERT_EQ(d.Kind, DecodeKind::Key);
  EXPECT_EQ(d.Key.Code, 27);
  EXPECT_EQ(d.Length, 1u);
  // Esc pressed twice: the first is an Esc of its own.
  d = DecodeKey("\x1b\x1bx", false, {});
  EXPECT_EQ(d.Key.Code, 27);
  EXPECT_EQ(d.Length, 1u);
  // Unfinished sequences wait; at the timeout ESC [ and ESC O are Alt keys.
  for (std::string partial : {"\x1b[", "\x1bO", "\x1b[1;", "\x1b[[", "\x1b[15", "\xc3", "\xe2\x94"}) {
    EXPECT_EQ(DecodeKey(partial, false, {}).Kind, DecodeKind::NeedMore) << testing::PrintToString(partial);
    Decoded late = DecodeKey(partial, true, {});
    EXPECT_NE(late.Kind, DecodeKind::NeedMore);
    EXPECT_GE(late.Length, 1u);
    EXPECT_LE(late.Length, partial.size());
  }
  EXPECT_EQ(DecodeKey("\x1b[", true, {}).Key.Code, 154);
  EXPECT_EQ(DecodeKey("\x1bO", true, {}).Key.Code, 152);
}

TEST(KeyDecoder, ModifyOtherKeysAndCsiU) {
  ExpectKeys({
      {"\x1b[27;5;13~", 10, C},  {"\x1b[27;2;13~", 13, S}, {"\x1b[13;5u", 10, C},  {"\x1b[13;2u", 13, S},
      {"\x1b[27;5;9~", 9, C},    {"\x1b[27;5;97~", 1, C},  {"\x1b[27;3;97~", 158, A},
      {"\x1b[27;6;65~", 1, C | S}, {"\x1b[27;2;33~", '!', S}, {"\x1b[27;5;127~", 127, C},
  });
}

TEST(KeyDecoder, KittyKeyEvents) {
  ExpectKeys({
      {"\x1b[97;;97u", 'a', 0},       {"\x1b[97:65;2;65u", 'A', S}, {"\x1b[49:33;2u", '!', S},
      {"\x1b[97;2u", 'A', S},         {"\x1b[97;5u", 1, C},         {"\x1b[97;3u", 158, A},
      {"\x1b[49;4u", 248, A | S},     {"\x1b[27u", 27, 0},          {"\x1b[13u", 13, 0},
      {"\x1b[9;2u", 143, S},          {"\x1b[127u", 8, 0},          {"\x1b[127;5u", 127, C},
      {"\x1b[104;5u", 8, C},          {"\x1b[13~", 189, 0},         {"\x1b[1;5P", 222, C},
      {"\x1b[97;1:2u", 'a', 0},  // repeat
      {"\x1b[97;65u", 'a', ShiftCapsLock},  {"\x1b[57399;129;48u", '0', ShiftNumLock},
      {"\x1b[57414u", 13, 0},         {"\x1b[57419;5u", 200, C},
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
  for (std::string seq : {"\x1b[1;5P", "\x1b[27;5;13~", "\x1b[97:65;2;65u", "\x1b[[B", "\xe2\x94\x80"}) {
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
           {"\x1b[I", 3},          // focus in
           {"\x1b[99~", 5},        // no such key
           {"\x1b[1;5\x01", 5},    // a control byte inside: the sequence is dropped, the byte stays
           {"\x1b[<0;3;4M", 9},    // mouse report
           {"\xf0\x9f\x98\x80", 4},  // an emoji has no CP437 form
       }) {
    Decoded d = DecodeKey(c.bytes, false, {});
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(d.Kind, DecodeKind::Skip);
    EXPECT_EQ(d.Length, c.length);
  }
}

}  // namespace
}  // namespace pellmar::platform
