// The screen saver in the running program: started by the idle minutes or Ctrl+Alt held,
// the star field, the key that ends it (and is not acted on) and the password prompt.
#include "lists/screen_saver.hpp"

#include <gtest/gtest.h>

#include "lists/lists_fixture.hpp"
#include "platform/keys.hpp"

namespace pellmar::testing {
namespace {

using namespace std::chrono_literals;
namespace k = key;

TEST(ScreenSaverTables, CharactersAndColours) {
  struct Char {
    int r;
    uint8_t ch;
  } chars[] = {{1, ' '},      {32000, ' '},  {32001, 0xFA}, {32500, 0xFA}, {32501, 0xF9},
               {32760, 0xF9}, {32761, 0x07}, {32765, 0x07}, {32766, '*'},  {32767, 0x0F}};
  // The values stand on both sides of each limit: 32000 is still blank and 32001 is the first
  // star. From 1 to 32767 that leaves 767 values that give a star, about one cell in 43.
  for (Char c : chars) EXPECT_EQ(lists::SaverCharacter(c.r), c.ch) << c.r;
  struct Color {
    int entry;
    uint8_t color;
  } colors[] = {{1, 0x0F},   {31, 0x0F},  {32, 0x0B},  {62, 0x0B},  {63, 0x09},  {93, 0x09},
                {94, 0x07},  {124, 0x07}, {125, 0x03}, {155, 0x03}, {156, 0x01}, {186, 0x01},
                {187, 0x08}, {217, 0x08}, {218, 0x08}, {249, 0x08}, {250, 0x0C}, {251, 0x0D},
                {252, 0x0E}, {253, 0x04}, {254, 0x05}, {255, 0x06}};
  // Again both ends of each range are tried: 31 is the last entry of the first colour and 32 the
  // first of the next. From 250 on, each entry has a colour of its own.
  for (Color c : colors) EXPECT_EQ(lists::SaverColor(c.entry), c.color) << c.entry;
}

class ScreenSaverTest : public ListsTest {
 protected:
  // True while the saver owns the screen: its box is open over everything, the cursor is
  // hidden and every cell is a star character in a star colour (or erased).
  void ExpectStarField() {
    // A failed ASSERT leaves only this helper; the check that called it goes on.
    ASSERT_TRUE(s->screen.SaverBox.Open);
    EXPECT_EQ(s->video.Shape, platform::CursorShape::Hidden);
    int stars = 0;
    for (int r = 1; r <= s->video.Rows; ++r)
      for (int c = 1; c <= 80; ++c) {
        const auto& cell = s->video.At(r, c);
        if (cell.Ch == ' ') continue;
        ++stars;
        EXPECT_NE(std::string("\xFA\xF9\x07*\x0F").find(static_cast<char>(cell.Ch)),
                  std::string::npos)
            << int(cell.Ch) << " at " << r << "," << c;
        // The upper four bits of the attribute hold the background, and zero is black. Erased
        // cells were skipped above, so their attribute is not tested.
        EXPECT_EQ(cell.Attr & 0xF0, 0) << "stars stand on black";
      }
    // An upper bound only: 400 is a fifth of the 2000 cells on 25 rows. A field with no star at
    // the moment of the check passes too.
    EXPECT_LT(stars, 400);
  }
  // The panel frame is looked for at the very start of row 1. The clock would stand there, so this
  // needs the clock switched off, as WriteConfig does by default.
  void ExpectPanels() {
    EXPECT_FALSE(s->screen.SaverBox.Open);
    EXPECT_EQ(Row(1).rfind("╔══", 0), 0u) << Screen();
  }
};

TEST_F(ScreenSaverTest, StartsAfterTheIdleMinutesAndTheWakingKeyIsNotActedOn) {
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) { st.ScreenSaverMinutes = 2; });
  console.Idle(119s);
  console.Check([&] { EXPECT_FALSE(s->screen.SaverBox.Open) << "not before two minutes"; });
  // Brings the idle time to 119 + 3 = 122 seconds, just past the limit of 2 × 60 = 120.
  console.Idle(3s);
  console.Idle(5s);  // the stars come and go
  console.Check([&] { ExpectStarField(); });
  console.Key('x');
  console.Check([&] {
    ExpectPanels();
    EXPECT_EQ(Screen().find("C:\\►x"), std::string::npos) << "the waking key is dropped";
    EXPECT_NE(s->video.Shape, platform::CursorShape::Hidden);
  });
  console.Key('y');
  console.Check([&] { EXPECT_NE(Screen().find("C:\\►y"), std::string::npos) << Screen(); });
  Run();
}

TEST_F(ScreenSaverTest, ZeroMinutesOnlyCtrlAltStartsItAndAShiftKeyEndsIt) {
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) { st.ScreenSaverMinutes = 0; });
  console.Idle(30min);
  console.Check([&] { EXPECT_FALSE(s->screen.SaverBox.Open); });
  console.Hold(platform::ShiftCtrl | platform::ShiftAlt);
  // The idle second is needed between the two Hold steps. ReadKey works through neighbouring Hold
  // steps in a single call, so without a wait that returns in between, the program would never see
  // the keys held.
  console.Idle(1s);
  console.Hold(0);
  console.Idle(1s);
  console.Check([&] { ExpectStarField(); });
  console.Hold(platform::ShiftLeft);
  console.Idle(1s);
  console.Hold(0);
  console.Check([&] { ExpectPanels(); });
  Run();
}

TEST_F(ScreenSaverTest, PasswordPromptHidesWhatIsTypedAndOnlyTheRightPasswordEndsIt) {
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) {
    st.ScreenSaverMinutes = 1;
    st.ScreenSaverPassword = "OPEN";
  });
  console.Idle(61s);
  console.Check([&] { ExpectStarField(); });
  // This key only opens the prompt and is not part of the password, so the two letters after it
  // give exactly two asterisks.
  console.Key(' ');  // wakes: the prompt
  console.Keys("op");
  console.Check([&] {
    EXPECT_TRUE(ScreenHas(" Password ")) << Screen();
    EXPECT_TRUE(ScreenHas("**"));
    EXPECT_FALSE(ScreenHas("OP")) << "the password is never shown";
    EXPECT_FALSE(ScreenHas("op"));
  });
  console.Keys("x<enter>");  // "OPX": wrong
  console.Check([&] {
    // The count runs over the whole test. That it is still 1 after Esc and after the timeout below
    // shows that neither of them buzzes.
    EXPECT_EQ(console.Count(platform::Sound::ErrorBuzz), 1);
    EXPECT_FALSE(ScreenHas(" Password "));
    ExpectStarField();
  });
  console.Keys("a<esc>");  // Esc: back to the stars without a buzz
  console.Check([&] {
    EXPECT_EQ(console.Count(platform::Sound::ErrorBuzz), 1);
    ExpectStarField();
  });
  // An untouched prompt goes back to the star field after the saver's delay.
  console.Key('a');
  console.Check([&] { EXPECT_TRUE(ScreenHas(" Password ")); });
  // One minute is set, so 62 seconds without a key are enough to close the prompt.
  console.Idle(62s);
  console.Check([&] {
    EXPECT_FALSE(ScreenHas(" Password "));
    EXPECT_EQ(console.Count(platform::Sound::ErrorBuzz), 1);
    ExpectStarField();
  });
  console.Key('a');
  console.Keys("oPeN<enter>");  // either case: the prompt upper-cases
  console.Check([&] {
    ExpectPanels();
    // Neither the key that woke the saver nor the password may turn up on the command line.
    EXPECT_EQ(Screen().find("C:\\►a"), std::string::npos);
  });
  Run();
}

TEST_F(ScreenSaverTest, InBlackAndWhiteStarsAreGreyAndInTheEditorItReturnsToTheText) {
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) {
    // In this mode each star must have attribute 7, grey on black, in place of the colours in the
    // table.
    st.ColorMode = 1;
    st.ScreenSaverMinutes = 1;
  });
  MakeFile("c/NOTE.TXT", "some text\n");
  console.Keys("<f4>");
  console.Idle(70s);
  console.Check([&] {
    ExpectStarField();
    for (int r = 1; r <= s->video.Rows; ++r)
      for (int c = 1; c <= 80; ++c)
        if (s->video.At(r, c).Ch != ' ') EXPECT_EQ(s->video.At(r, c).Attr, 7);
  });
  console.Key('z');
  console.Check([&] {
    EXPECT_FALSE(s->screen.SaverBox.Open);
    // The text still begins the row, so the waking key was not typed into it.
    EXPECT_EQ(Row(2).rfind("some text", 0), 0u) << Screen();
  });
  console.Keys("<esc>");
  Run();
}

TEST_F(ScreenSaverTest, CtrlAltHeldAtThePasswordPromptGoesBackToTheStars) {
  WriteConfig("c/PELLMAR.INI", [](config::Settings& st) {
    st.ScreenSaverMinutes = 0;
    st.ScreenSaverPassword = "PW";
  });
  console.Hold(platform::ShiftCtrl | platform::ShiftAlt);
  // The wait lets the program see both keys down. They are released before the next key, and the
  // stars stay.
  console.Idle(1s);
  console.Hold(0);
  console.Key('q');
  console.Check([&] { EXPECT_TRUE(ScreenHas(" Password ")); });
  console.Hold(platform::ShiftCtrl | platform::ShiftAlt);
  console.Idle(1s);
  console.Hold(0);
  // One more wait after the release, to show that the star field stays and the prompt does not
  // come back by itself.
  console.Idle(1s);
  console.Check([&] {
    EXPECT_FALSE(ScreenHas(" Password "));
    ExpectStarField();
  });
  console.Key('q');
  console.Keys("pw<enter>");
  console.Check([&] { ExpectPanels(); });
  Run();
}

}  // namespace
}  // namespace pellmar::testing
