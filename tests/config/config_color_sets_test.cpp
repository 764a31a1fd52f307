// Built-in colour sets, file palettes and the rules that choose them.
#include <gtest/gtest.h>

#include "config/color_sets.hpp"
#include "config/config_file.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"

namespace pellmar::config {
namespace {

struct ColourFixture : ::testing::Test {
  platform::ScriptedConsole console;
  Session s{console, ""};
  void SetUp() override {
    SetDefaultSettings(s.settings, s.prog.BaseName, 2);
    s.settings.DriveColors.fill(0);
    s.screen.Video.ColorMode = 2;
    s.panel[1].Path = "C:\\WORK";
    s.panel[2].Path = "D:\\";
  }
};

TEST(ConfigColorSets, TablesHoldTheBuiltInValues) {
  EXPECT_EQ(BuiltInColorSet(0)[0], 0x70);
  EXPECT_EQ(BuiltInColorSet(1)[20], 0x72);
  EXPECT_EQ(BuiltInColorSet(2)[3], 0x1B);
  EXPECT_EQ(BuiltInColorSet(3)[0], 0x70);  // set 3 differs in slot 0 too
  EXPECT_EQ(BuiltInColorSet(8)[1], 0x78);
  EXPECT_EQ(BuiltInColorSet(9)[8], 0x0E);
  EXPECT_EQ(BuiltInFilePalette(6)[9], 0x43);
  EXPECT_EQ(BuiltInFilePalette(8)[12], 0x7D);
  // Sets 3 to 9 are set 2 outside the panel slots.
  for (int k = 3; k < 10; ++k)
    for (size_t slot = 9; slot < 21; ++slot)
      EXPECT_EQ(BuiltInColorSet(k)[slot], BuiltInColorSet(2)[slot]);
  // Palette entry 0 is the set's normal text colour.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(BuiltInFilePalette(k)[0], BuiltInColorSet(k)[3]) << k;
  // Out of range: set 0, never beyond the tables.
  EXPECT_EQ(&BuiltInColorSet(-1), &BuiltInColorSet(0));
  EXPECT_EQ(&BuiltInColorSet(10), &BuiltInColorSet(0));
  EXPECT_EQ(&BuiltInFilePalette(255), &BuiltInFilePalette(0));
}

TEST_F(ColourFixture, PanelSetFollowsTheDriveColour) {
  s.settings.DriveColors['C' - 'A'] = 1;
  EXPECT_EQ(PanelSetIndex(s, 'C'), 3);
  EXPECT_EQ(PanelSetIndex(s, 'c'), 3);
  EXPECT_EQ(&PanelSet(s, 1), &BuiltInColorSet(3));  // green background
  EXPECT_EQ(&PanelSet(s, 2), &BuiltInColorSet(2));  // drive colour 0: stays blue
  s.settings.DriveColors['D' - 'A'] = 7;
  EXPECT_EQ(PanelSetIndex(s, 'D'), 9);

  s.settings.ShowFileColors = false;
  EXPECT_EQ(PanelSetIndex(s, 'C'), 2);
  s.settings.ShowFileColors = true;
  s.screen.Video.ColorMode = 1;
  EXPECT_EQ(PanelSetIndex(s, 'C'), 3);
  s.screen.Video.VideoMode = 7;  // monochrome display
  EXPECT_EQ(PanelSetIndex(s, 'C'), 1);
  s.screen.Video.VideoMode = 3;
  s.screen.Video.ColorMode = 0;
  EXPECT_EQ(PanelSetIndex(s, 'C'), 0);
  for (int v = 0; v < 13; ++v) EXPECT_EQ(FileColor(s, 1, v), 0x07);
  s.screen.Video.ColorMode = 9;  // out of range counts as colour
  EXPECT_EQ(&CurrentSet(s), &BuiltInColorSet(2));

  // A drive colour out of range or a panel without a path.
  s.screen.Video.ColorMode = 2;
  s.settings.DriveColors['C' - 'A'] = 8;
  EXPECT_EQ(PanelSetIndex(s, 'C'), 2);
  EXPECT_EQ(PanelSetIndex(s, '?'), 2);
  s.panel[1].Path.clear();
  s.panel[1].ScannedDrive = 'D';
  EXPECT_EQ(PanelDrive(s, 1), 'D');
}

TEST_F(ColourFixture, FileColourOfATextFile) {
  s.settings.DriveColors['C' - 'A'] = 1;
  int value = ExtensionColorValue(s.settings, "TXT");
  ASSERT_EQ(value, 6);
  EXPECT_EQ(FileColor(s, 2, value), 0x12);  // green on blue
  EXPECT_EQ(FileColor(s, 1, value), 0x28);  // dark grey on green
  EXPECT_EQ(FileColor(s, 2, 13), FileColor(s, 2, 0));
  EXPECT_EQ(FileColor(s, 2, -1), 0x1B);
}

TEST(ConfigColorSets, ExtensionRules) {
  Settings st;
  SetDefaultSettings(st, "PELLMAR", 2);
  st.ColorAssociations[40] = {"WK*", 9};
  st.ColorAssociations[41] = {"T?T", 3};
  st.ColorAssociations[42] = {"B*", 0};
  st.ColorAssociations[43] = {"C", 2};
  struct Case {
    const char* ext;
    int value;
  } cases[] = {
      {"EXE", 5},  {"exe", 5},  {"BAT", 0},  // a later "B*" rule with colour 0 wins
      {"TXT", 3},                            // "T?T" compares only up to the "?": later wins
      {"TMP", 3},  {"WK1", 9},  {"WKS", 9},  {"WK", 9},  {"W", -1}, {"C", 2},
      {"CO", -1},  {"ZIP", 12}, {"ZOO", 12}, {"INI", 6}, {"", 6},  // the rule with an empty pattern
      {"XYZ", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionColorValue(st, c.ext), c.value) << c.ext;

  st.ColorAssociations[15] = {"", 0};  // no rule for files without extension now
  EXPECT_EQ(ExtensionColorValue(st, ""), -1);
  st.ColorAssociations[47] = {"Q", 40};  // out of range in memory: the default colour
  EXPECT_EQ(ExtensionColorValue(st, "Q"), 0);
}

}  // namespace
}  // namespace pellmar::config
