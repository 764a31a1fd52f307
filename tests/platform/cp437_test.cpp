// Code page 437: the glyph table, the way back from Unicode, UTF-8 host texts.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

namespace pellmar::platform {
namespace {

TEST(TermCp437, TableHoldsTheDosGlyphs) {
  struct Glyph {
    uint8_t c;
    char32_t u;
  };
  // The samples come from both halves of the table, including the low codes, which are control
  // characters in ASCII but have pictures on a DOS screen.
  for (auto g : {Glyph{0x01, 0x263A},
                 {0x0F, 0x263C},
                 {0x10, 0x25BA},
                 {0x1F, 0x25BC},
                 {0x41, 'A'},
                 {0x7F, 0x2302},
                 {0x80, 0x00C7},
                 {0x9E, 0x20A7},
                 {0xB0, 0x2591},
                 {0xB3, 0x2502},
                 {0xC9, 0x2554},
                 {0xDB, 0x2588},
                 {0xE1, 0x00DF},
                 {0xFB, 0x221A},
                 {0xFE, 0x25A0},
                 {0xFF, 0x00A0}}) {
    EXPECT_EQ(Cp437ToUnicode(g.c), g.u) << int(g.c);
  }
  // Cp437ToUnicode keeps 0xFF as a no-break space, while the glyph functions draw it, like 0x00,
  // as an ordinary blank.
  EXPECT_EQ(Cp437Glyph(0x00), U' ');
  EXPECT_EQ(Cp437Glyph(0xFF), U' ');
  EXPECT_EQ(Cp437GlyphUtf8(0xC9), "\xe2\x95\x94");
  EXPECT_EQ(Cp437GlyphUtf8(0x00), " ");
}

// The counter is an int because a byte would wrap from 255 to 0 and the loop would not end. Zero
// is left out of the round trip.
TEST(TermCp437, EveryByteComesBackFromItsUnicode) {
  for (int c = 1; c < 256; ++c) {
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)), back)) << c;
    EXPECT_EQ(back, c);
  }
  uint8_t out;
  EXPECT_FALSE(UnicodeToCp437(0x4E00, out));
  // Byte 0x7F stands for U+2302, so the control character U+007F has no byte of its own.
  EXPECT_FALSE(UnicodeToCp437(0x7F, out));
  EXPECT_EQ(UnicodeToCp437OrQuestion(0x4E00), '?');
  EXPECT_EQ(UnicodeToCp437OrQuestion(0x03B2), 0xE1);  // beta looks like sharp s
}

TEST(TermCp437, Utf8HostTexts) {
  std::string out;
  EXPECT_TRUE(
      Utf8ToCp437("Gr\xc3\xbc\xc3\x9f"
                  "e.txt",
                  out));
  // The literals are split because a hex escape would otherwise swallow the 'e' that follows it.
  EXPECT_EQ(out,
            "Gr\x81\xe1"
            "e.txt");
  EXPECT_EQ(Cp437ToUtf8(out),
            "Gr\xc3\xbc\xc3\x9f"
            "e.txt");
  // Not UTF-8: a stray byte, an overlong slash, a surrogate, a cut character; or no CP437 form.
  for (std::string bad : {"a\xff", "\xc0\xaf", "\xed\xa0\x80", "ab\xe2\x94", "\xe4\xb8\x80"})
    EXPECT_FALSE(Utf8ToCp437(bad, out)) << testing::PrintToString(bad);

  char32_t cp;
  size_t len;
  // Decoding works for characters outside the code page too; the '!' behind it must not count
  // towards the length.
  EXPECT_EQ(DecodeUtf8("\xf0\x9f\x98\x80!", cp, len), Utf8Status::Ok);
  EXPECT_EQ(cp, 0x1F600u);
  EXPECT_EQ(len, 4u);
  // Incomplete means that more bytes could still finish the character. With '(' in second place
  // none can, and the length of 1 lets the caller skip the bad byte and read '(' on its own.
  EXPECT_EQ(DecodeUtf8("\xe2\x94", cp, len), Utf8Status::Incomplete);
  EXPECT_EQ(DecodeUtf8("\xe2(", cp, len), Utf8Status::Invalid);
  EXPECT_EQ(len, 1u);
  std::string enc;
  AppendUtf8(enc, 0x2302);
  EXPECT_EQ(enc, "\xe2\x8c\x82");
}

}  // namespace
}  // namespace pellmar::platform
