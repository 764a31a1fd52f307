// The password scramble of the configuration file.
#include <gtest/gtest.h>

#include <string>

#include "config/config_file.hpp"
#include "config/scramble.hpp"

namespace pellmar::config {
namespace {

TEST(ConfigScramble, KnownVectors) {
  // Key 7: "abc" -> "hij" -> reversed "jih" -> first to the end "ihj".
  EXPECT_EQ(ScrambleText("abc", true), "ihj");
  EXPECT_EQ(ScrambleText("ihj", false), "abc");
  EXPECT_EQ(ScrambleText("A", true), "H");
  EXPECT_EQ(ScrambleText("", true), "");
  EXPECT_EQ(ScrambleText("", false), "");
  // Another key wraps around 256 both ways.
  EXPECT_EQ(ScrambleText(std::string("\xFF\x01", 2), true, 0x10), std::string("\x0F\x11", 2));
  // 0xFF + 0x10 wraps to 0x0F. With two characters the reversal and the move to the end cancel
  // out, so the order looks unchanged.
  EXPECT_EQ(ScrambleText(std::string("\x0F\x11", 2), false, 0x10), std::string("\xFF\x01", 2));
}

TEST(ConfigScramble, DecodingUndoesEncoding) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (uint8_t key : {uint8_t{0}, ConfigScrambleKey, uint8_t{0x5A}, uint8_t{0xFF}}) {
    for (size_t n : {1u, 2u, 8u, 94u}) {
      // The start depends on the key (0x5A starts at 90), so the samples differ and 94 characters
      // still fit in the 256.
      std::string text = all.substr(static_cast<size_t>(key) % 100, n);
      EXPECT_EQ(ScrambleText(ScrambleText(text, true, key), false, key), text)
          << int(key) << " " << n;
    }
  }
  // Longer texts are cut to 94 characters.
  EXPECT_EQ(ScrambleText(std::string(200, 'x'), true).size(), 94u);
}

TEST(ConfigScramble, NoTypedCharacterBreaksThePasswordLine) {
  // With key 7 only codes 3, 6 and 19 would become LF, CR and 0x1A, and they lie below 32. Codes
  // from 249 wrap to 0 to 6, clear of all three.
  for (int c = 32; c < 256; ++c) {
    char e = ScrambleText(std::string(1, static_cast<char>(c)), true)[0];
    EXPECT_TRUE(e != '\r' && e != '\n' && e != '\x1A') << c;
  }
}

TEST(ConfigScramble, PasswordSurvivesTheFile) {
  for (std::string pw : {"", "a", "pa ss", "12345678", " lead", "\xE9t\xE9"}) {
    Settings st;
    SetDefaultSettings(st, "PELLMAR", 2);
    st.ScreenSaverPassword = pw;
    std::string text = FormatConfigText(st, false);
    Settings back;
    SetDefaultSettings(back, "PELLMAR", 2);
    // A value other than the default shows that an empty password line really clears the password
    // instead of being skipped.
    back.ScreenSaverPassword = "old";
    ParseConfigText(text, back, LoadStartUp);
    EXPECT_EQ(back.ScreenSaverPassword, pw);
    if (pw.empty()) {
      EXPECT_NE(text.find("\r\n\r\nFHelp"), std::string::npos);  // an empty line 119
    }
  }
}

}  // namespace
}  // namespace pellmar::config
