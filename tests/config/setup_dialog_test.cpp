// The setup dialogs through the whole program on a scripted console: Shift+F10, the pages,
// their field rules and messages, F2 that writes the file, Esc that throws the changes
// away, and the save-panel-states command.
#include <gmock/gmock.h>

#include "config/color_sets.hpp"
#include "config/setup_fixture.hpp"

namespace pellmar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class SetupTest : public WholeProgramTest {};

TEST_F(SetupTest, OverallPageRefusesOutOfRangeValuesAndSavesWithF2) {
  WriteConfig();
  // Colour set 3 is out of range and beeps; 1 is taken. Saver minutes 7.
  // The swap drive Q does not exist and is refused; expert mode on; then F2.
  Keys("<s-f10>o3<enter>1<enter>7<enter><enter><enter>q<enter>c<enter>");
  Keys("<down><down><down><down><down><down><down><down>y<enter><f2>");
  Run();
  EXPECT_TRUE(console.Asked("Single-User Setup"));
  EXPECT_TRUE(console.Asked("(0..2) 2 =Default color set for drives/files"));
  EXPECT_TRUE(console.Asked("(C..C) C =Swap drive if EMS/XMS not available"));
  EXPECT_TRUE(console.Asked("=Screen saver password -not required"));
  EXPECT_TRUE(Sounded(platform::Sound::ErrorBuzz));
  config::Settings st = FileSettings();
  EXPECT_EQ(st.ColorMode, 1);
  EXPECT_EQ(st.ScreenSaverMinutes, 7);
  EXPECT_EQ(st.SwapDrive, 'C');
  EXPECT_TRUE(st.ExpertMode);
  EXPECT_EQ(s->settings.ColorMode, 1);
  EXPECT_EQ(s->screen.Video.ColorMode, 1);
}

TEST_F(SetupTest, PagesStandTenRowsLowerOnAScreenOfManyLines) {
  WriteConfig();
  for (int rows : {25, 30, 50}) {
    console.SetRows(rows);
    console.shots.clear();
    Keys("<s-f10>i<esc>");
    Run();
    // The ignored directories page: its frame's top edge on row 7, or 17.
    const int top = rows >= 43 ? 17 : 7;
    bool found = false;
    for (size_t n = 1; n <= console.shots.size(); ++n) {
      std::string screen = console.ScreenAtKey(n);
      size_t at = screen.find(" Setup ");
      if (at == std::string::npos || screen.find("Single-User Setup") != std::string::npos)
        continue;
      found = true;
      EXPECT_EQ(static_cast<int>(at / 81) + 1, top) << rows << " rows";
    }
    EXPECT_TRUE(found) << rows << " rows";
    s.reset();
  }
}

TEST_F(SetupTest, EscOnAPageLeavesFileAndSettingsAsTheyWere) {
  WriteConfig([](config::Settings& st) { st.ScreenSaverMinutes = 3; });
  std::string before = Read("PELLMAR.INI");
  // Changes on the overall page, the hotkey page and the ignored directories, each left
  // with Esc or F10.
  Keys("<s-f10>o2<enter>9<enter>n<enter><esc><esc>");
  Keys("hXYZ<enter><f10>");
  Keys("i\\TMP<enter><esc>");
  Run();
  EXPECT_EQ(Read("PELLMAR.INI"), before);
  EXPECT_EQ(s->settings.ScreenSaverMinutes, 3);
  EXPECT_TRUE(s->settings.SwapToEms);
  EXPECT_EQ(s->settings.HotkeyCommands[0].Text, "Help");
  EXPECT_EQ(s->settings.IgnoredDirectories[0], "\\MAIL");
}

TEST_F(SetupTest, EveryPageShowsItsKeyHintsWholeOnItsBottomEdge) {
  WriteConfig();
  struct Case {
    char letter;
    int bottom;  // the screen row of the page's bottom edge
    std::vector<std::string> hints;
  };
  const std::vector<Case> cases = {
      {'o', 21, {"F1Help", "F2Save", "F10Cancel"}},
      {'c',
       21,
       {"F1Help", "F2Save",
        "\x92"
        "0Default color",
        "\x92"
        "1..\x92"
        "7Test color",
        "F10Cancel"}},
      {'q', 23, {"F2Save", "F3LeftPanel", "F4RightPanel", "F10Cancel"}},
      {'i', 18, {"F1Help", "F2Save", "F10Cancel"}},
      {'n', 12, {"F1Help", "F2Save", "F10Cancel"}},
  };
  for (const Case& c : cases) {
    console.shots.clear();
    Keys(std::string("<s-f10>") + c.letter + "<esc><esc>");
    Run();
    std::string edge;
    for (size_t n = 1; n <= console.shots.size() && edge.empty(); ++n) {
      std::string screen = console.ScreenAtKey(n);
      if (screen.find("Single-User Setup") == std::string::npos &&
          screen.find(" Setup ") != std::string::npos)
        edge = screen.substr(static_cast<size_t>(c.bottom - 1) * 81, 80);
    }
    for (const std::string& hint : c.hints) EXPECT_THAT(edge, HasSubstr(hint)) << c.letter;
    s.reset();
  }
}

TEST_F(SetupTest, ViewersPageStoresInternalForAnEmptyCommandAndDropsALeadingAmpersand) {
  WriteConfig();
  // Viewer 1: flag kept, command "&myview"; viewer 2: flag N, command emptied.
  Keys(
      "<s-f10>v<enter>&myview<enter>n<enter><del><del><del><del><del><del><del><del><del><del>"
      "<enter><f2>");
  Run();
  config::Settings st = FileSettings();
  EXPECT_EQ(st.Viewer1Command, "myview");
  EXPECT_EQ(st.Viewer2Command, "{Internal}");
  EXPECT_FALSE(st.Viewer2Swap);
}

TEST_F(SetupTest, AssociationAndHotkeyEntriesTakeTheirPartsInTurn) {
  WriteConfig();
  // Association 5 (Tab from entry 1 goes 8 on, so Down four times): extension, S, F3, command.
  Keys("<s-f10>p<down><down><down><down>txt<enter>n<enter>y<enter>edit !<enter><f2>");
  // Hotkey 10: text, swap flag, a command of 64 characters.
  Keys("h<up>Clear<enter>y<enter>" + std::string(64, 'c') + "<enter><f2>");
  Run();
  config::Settings st = FileSettings();
  EXPECT_EQ(st.ProgramAssociations[4].Extension, "TXT");
  EXPECT_FALSE(st.ProgramAssociations[4].Swap);
  EXPECT_TRUE(st.ProgramAssociations[4].OnView);
  EXPECT_EQ(st.ProgramAssociations[4].Command, "edit !");
  EXPECT_EQ(st.HotkeyCommands[9].Text, "Clear");
  EXPECT_TRUE(st.HotkeyCommands[9].Swap);
  EXPECT_EQ(st.HotkeyCommands[9].Command, std::string(64, 'c'));
}

TEST_F(SetupTest, ColorPageRefusesAColorLetterBeyondLWithColorZero) {
  WriteConfig();
  // Entry 4 (free): extension "LOG", colour letter Z (refused, colour 0 shown and asked again).
  Keys("<s-f10>c<down><down><down>log<enter>z<enter><enter><f2>");
  Run();
  EXPECT_TRUE(Sounded(platform::Sound::ErrorBuzz));
  EXPECT_TRUE(console.Asked("LOG @ *.LOG"));
  EXPECT_TRUE(console.Asked("Colors="));
  EXPECT_TRUE(console.Asked("'@'=the defined default setup color"));
  config::Settings st = FileSettings();
  EXPECT_EQ(st.ColorAssociations[3].Extension, "LOG");
  EXPECT_EQ(st.ColorAssociations[3].Color, 0);
}

TEST_F(SetupTest, AltDigitsPreviewTheSamplesInTheOtherPalettes) {
  WriteConfig();
  // Alt+1 ends the extension field and shows set 3's palette; Alt+0 the current set's.
  Keys("<s-f10>c<a-1><a-0><esc>");
  Run();
  // The page stands at column 9, row 5: sample " A " (colour 1) at row 6, column 19, and
  // the "*.COM" sample of entry 1 (colour 5) at row 9, column 18.
  size_t page = 1;  // the key taken while the colour page first stood
  while (page <= console.shots.size() &&
         console.ScreenAtKey(page).find("Ext ? Color") == std::string::npos)
    ++page;
  ASSERT_LE(page + 2, console.shots.size());
  const auto& palette2 = config::BuiltInFilePalette(2);
  const auto& palette3 = config::BuiltInFilePalette(3);
  EXPECT_EQ(console.AttrAtKey(page, 6, 19), palette2[1]);
  EXPECT_EQ(console.AttrAtKey(page, 9, 18), palette2[5]);
  EXPECT_EQ(console.AttrAtKey(page + 1, 6, 19), palette3[1]);
  EXPECT_EQ(console.AttrAtKey(page + 1, 9, 18), palette3[5]);
  EXPECT_EQ(console.AttrAtKey(page + 2, 6, 19), palette2[1]);
}

TEST_F(SetupTest, DriveColorsTakeALetterFromAtToGAndTabJumpsAColumn) {
  WriteConfig();
  // C gets "B"; Tab from C (field 3) goes to P (field 16), which gets "G"; H is refused.
  Keys("<s-f10>d<down><down>b<tab>h<enter>g<enter><f2>");
  Run();
  config::Settings st = FileSettings();
  EXPECT_EQ(st.DriveColors[2], 2);
  EXPECT_EQ(st.DriveColors[15], 7);
  EXPECT_TRUE(Sounded(platform::Sound::ErrorBuzz));
}

TEST_F(SetupTest, QuickDirectoriesWantAFullPathAndTakeThePanelsDirectories) {
  WriteConfig();
  MakeDir("WORK");
  // A: a bare name is refused, then a full path is taken. B: F4 fills in the right
  // panel's directory (the root, with its backslash).
  Keys("<s-f10>qwork<enter><enter><home>d:\\<enter><f4><enter><f2>");
  Run();
  EXPECT_TRUE(console.Asked("Unable to do; ':\\' must be included to make a FULL path"));
  EXPECT_TRUE(console.Asked("For Quick Directory Changes With Main Program F9 Key"));
  config::Settings st = FileSettings();
  EXPECT_EQ(st.QuickDirectories[0], "D:\\WORK");
  EXPECT_EQ(st.QuickDirectories[1], "C:\\");
}

TEST_F(SetupTest, AQuickDirectoryTooLongForItsFieldIsRefused) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  // C:\ and eight directories of eight letters: 75 characters.
  std::string rel, keys = "<tab><enter>";
  for (char c = 'A'; c <= 'H'; ++c) rel += std::string(8, c) + "/";
  MakeDir(rel);
  for (int i = 1; i < 8; ++i) keys += "<down><enter>";
  // F3 offers the left panel's directory, which is refused; the field stays empty.
  Keys(keys + "<s-f10>q<f3><enter><enter><f2>");
  Run();
  EXPECT_TRUE(console.Asked("Unable to do; directory is too long for proper QX navigation"));
  EXPECT_EQ(FileSettings().QuickDirectories[0], "");
}

TEST_F(SetupTest, FilterPatternsTurnQuestionMarksIntoStarsAndWantTheStarLast) {
  WriteConfig();
  // Set 1 slot 7: "TX?" becomes "TX*". Tab to set 2 slot 7: "D*" is refused, "DBX" taken.
  Keys("<s-f10>f<down><down><down><down><down><down>tx?<tab>d*<enter><esc>dbx<enter><f2>");
  Run();
  EXPECT_TRUE(console.Asked("Unable to do; '*' or '?' must be last character in filter"));
  config::Settings st = FileSettings();
  EXPECT_EQ(st.FilterSets[0][6], "TX*");
  EXPECT_EQ(st.FilterSets[1][6], "DBX");
}

TEST_F(SetupTest, IgnoredDirectoriesLoseTheirDrive) {
  WriteConfig();
  Keys("<s-f10>i<down>c:\\temp\\old<enter><f2>");
  Run();
  EXPECT_EQ(FileSettings().IgnoredDirectories[1], "\\TEMP\\OLD");
}

TEST_F(SetupTest, ThePasswordIsNeverShownInTheClearAndIsStoredScrambled) {
  WriteConfig();
  Keys("<s-f10>o<up>secret<enter><f2>");
  Run();
  for (size_t n = 1; n <= console.shots.size(); ++n) {
    std::string screen = console.ScreenAtKey(n);
    EXPECT_THAT(screen, Not(HasSubstr("SECRET")));
    EXPECT_THAT(screen, Not(HasSubstr("secret")));
  }
  EXPECT_TRUE(console.Asked("******  "));
  EXPECT_THAT(Read("PELLMAR.INI"), Not(HasSubstr("SECRET")));
  EXPECT_EQ(FileSettings().ScreenSaverPassword, "SECRET");
}

TEST_F(SetupTest, NetworkPageTakesTheUserNameInUpperCase) {
  WriteConfig();
  Keys("<s-f10>nn<enter><enter>ann<enter><f2>");
  Run();
  config::Settings st = FileSettings();
  EXPECT_FALSE(st.LogNotifications);
  EXPECT_EQ(st.NetworkUserName, "ANN");
}

TEST_F(SetupTest, InNetworkModeTheUserNameCannotBeEmptied) {
  WriteConfig();
  MakeDir("USERS/ANN");
  MakeFile("PELLMAR.NET", "C:\\USERS\\ANN\r\n");
  // The user name asked for at start; then setup: the name emptied is refused; the name
  // given then is kept in the user's own file (a copy of the installation's).
  Keys("ann<enter><s-f10>n<enter><enter><del><del><del><enter>bob<enter><f2>");
  Run();
  EXPECT_TRUE(console.Asked("Network-User Setup"));
  EXPECT_TRUE(Sounded(platform::Sound::ErrorBuzz));
  config::Settings st;
  config::SetDefaultSettings(st, "PELLMAR", 2);
  config::ParseConfigText(Read("USERS/ANN/PELLMAR.INI"), st, config::LoadStartUp);
  EXPECT_EQ(st.NetworkUserName, "BOB") << [&] {
    std::string l;
    for (auto& e : fs::directory_iterator(Host("USERS/ANN")))
      l += e.path().filename().string() + " ";
    return l;
  }();
  EXPECT_EQ(FileSettings().NetworkUserName, "???");
}

TEST_F(SetupTest, SavePanelStatesNotesSuccessAndReportsAReadOnlyFile) {
  WriteConfig([](config::Settings& st) { st.FullMode[1] = false; });
  // Ctrl+W makes the right (active) panel full, then the panel states are saved.
  Keys("<c-w><s-f10>s<enter>");
  Run();
  EXPECT_TRUE(console.Asked("Panel states saved"));
  EXPECT_TRUE(FileSettings().FullMode[2]);
}

TEST_F(SetupTest, SavePanelStatesWithAReadOnlyFileShowsTheErrorAndKeepsTheMenu) {
  WriteConfig();
  // Read-only as DOS sees it: the file's write permission taken away.
  fs::permissions(Host("PELLMAR.INI"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::string before = Read("PELLMAR.INI");
  Keys("<s-f10>s<enter><esc>");
  Run();
  EXPECT_TRUE(console.Asked("Unable to save panels"));
  // The menu was offered again after the error: Esc was read there.
  ASSERT_FALSE(console.shots.empty());
  EXPECT_THAT(console.ScreenAtKey(console.shots.size()), HasSubstr("Single-User Setup"));
  EXPECT_EQ(Read("PELLMAR.INI"), before);
}

TEST_F(SetupTest, MenuRemembersTheLastEntryChosen) {
  WriteConfig();
  Keys("<s-f10>i<esc><enter><esc><esc>");
  Run();
  // Enter on the menu opened the ignored directories page again.
  int pages = 0;
  for (size_t n = 1; n <= console.shots.size(); ++n) {
    std::string screen = console.ScreenAtKey(n);
    if (screen.find("Ignored directories..") == std::string::npos &&
        screen.find(" Setup ") != std::string::npos)
      ++pages;
  }
  EXPECT_GE(pages, 2);
}

}  // namespace
}  // namespace pellmar::testing
