// The whole program on a scripted console: start-up layout, directory navigation, quick
// search, panel switching and toggles, the DOS screen and quitting.
#include "core/main_loop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/core_fixture.hpp"
#include "core/startup.hpp"
#include "lists/history.hpp"
#include "panels/scan.hpp"

namespace pellmar::testing {
namespace {

namespace k = ui::key;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(CoreTest, StartsWithStatusLeftAndRightPanelActive) {
  WriteConfig();
  MakeDir("DOCS");
  MakeFile("README.TXT");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(s->prog.ActivePanel, 2);
  EXPECT_TRUE(s->panels.StatusMode);
  EXPECT_EQ(s->prog.PanelBottomRow, 15);
  EXPECT_THAT(Row(1), HasSubstr(" Status "));
  EXPECT_THAT(Row(1).substr(Row(1).find("Status")), HasSubstr("C:\\"));
  // The bar lies on the panels' bottom frame row; the prompt and command line below.
  EXPECT_THAT(Row(15), HasSubstr("F1Help"));
  EXPECT_THAT(Row(15), HasSubstr("Quit"));
  // The banner and an empty line are DOS output below the panels; the prompt follows.
  EXPECT_THAT(Row(16), HasSubstr("Pellmar 4.0"));
  EXPECT_EQ(Row(18).substr(0, 6), "C:\\\u25BA");
  std::string screen = Screen();
  EXPECT_THAT(screen, HasSubstr("DOCS"));
  EXPECT_THAT(screen, HasSubstr("readme"));
}

TEST_F(CoreTest, CommandLinePanelDirectoriesAreNormalised) {
  MakeDir("UTIL/SUB");
  s = std::make_unique<Session>(console, "C:" + Host("").string());
  struct Case {
    std::string arg;
    bool ok;
    std::string result;
  } cases[] = {
      {"c", true, "C:"}, {"\\util\\", true, "C:\\UTIL"}, {"C:\\", true, "C:\\"},
      {"~", false, "~"}, {"\\NOPE", false, "C:\\NOPE"},  {"q", false, "Q:"},
  };
  for (auto& c : cases) {
    std::string arg = c.arg;
    EXPECT_EQ(core::NormalisePanelArg(*s, arg, 1), c.ok) << c.arg;
    EXPECT_EQ(arg, c.result) << c.arg;
  }
}

TEST_F(CoreTest, EnterGoesIntoDirectoryAndDotDotComesBackOntoIt) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("ALPHA");
  MakeDir("BETA/INNER");
  Key(k::Down);   // ALPHA -> BETA (no ".." in the root)
  Key(k::Enter);  // into C:\BETA
  Key(k::Enter);  // cursor on ".." -> back to C:\ with the cursor on BETA
  Run();
  auto& p = s->ActiveP();
  EXPECT_EQ(p.Path, "C:\\");
  ASSERT_GE(p.Current, 1);
  EXPECT_EQ(panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]), "BETA");
}

TEST_F(CoreTest, CtrlPgDnAndCtrlPgUpMoveDownAndUp) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("ALPHA/INNER");
  Key(k::CtrlPgDn);        // into ALPHA, the cursor on ".."
  Key(k::CtrlPgDn);        // refused on ".."
  Keys("<down><c-pgdn>");  // into INNER
  Key(k::CtrlPgUp);        // back, the cursor on INNER
  Run();
  auto& p = s->ActiveP();
  EXPECT_EQ(p.Path, "C:\\ALPHA\\");
  EXPECT_EQ(panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]), "INNER");
}

TEST_F(CoreTest, CtrlBackslashGoesToTheRootAndCtrlPgUpThereDoesNothing) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("ALPHA/INNER");
  Keys("<c-pgdn><c-pgdn><c-\\><c-pgup>");
  Run();
  EXPECT_EQ(s->ActiveP().Path, "C:\\");
}

TEST_F(CoreTest, QuickSearchFollowsTypedPrefix) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("README.TXT");
  MakeFile("REPORT.DOC");
  Keys("<a-r><a-e>p<backspace>");
  Run();
  auto& p = s->ActiveP();
  EXPECT_EQ(panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]), "REPORT.DOC");
  EXPECT_EQ(s->loop.QuickSearchText, "RE");
}

TEST_F(CoreTest, QuickSearchTextLinesUpWithTheName) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("VERYLONG.TXT");
  Keys("<a-v>erylong t");  // a blank stands for the dot
  Run();
  EXPECT_EQ(s->loop.QuickSearchText, "VERYLONG.T");
  EXPECT_THAT(Screen(), HasSubstr("VERYLONG T"));
}

TEST_F(CoreTest, WithTheLeftPanelOffTheClockStaysOffTheDosScreen) {
  WriteConfig([](config::Settings& st) {
    st.StatusPanelShown = false;
    st.ShowClock = true;
  });
  Key(k::CtrlF1);  // the left panel off
  Key(k::Down);
  Run();
  ASSERT_FALSE(s->panel[1].Visible);
  EXPECT_EQ(s->video.At(1, 3).Ch, ' ');  // column 1 belongs to the DOS screen
  EXPECT_EQ(s->video.At(1, 43).Ch, ':');
}

TEST_F(CoreTest, EscEndsAQuickSearch) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("README.TXT");
  MakeFile("REPORT.DOC");
  Keys("<a-r><esc>e");  // goes to the command line now, not on with the search ("RE")
  Run();
  EXPECT_EQ(s->loop.QuickSearchText, "");
}

TEST_F(CoreTest, QuickSearchWithoutMatchBeepsAndClears) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("README.TXT");
  Key(ui::AltLetterCode('Z'));
  Run();
  EXPECT_TRUE(Clicked());
  EXPECT_EQ(s->loop.QuickSearchText, "");
}

// "~" on an empty command line opens the defined commands; leaving them gives no
// second beep for the "~" itself.
TEST_F(CoreTest, TildeOpensTheDefinedCommandsOnce) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Keys("~");
  Run();
  EXPECT_LE(console.Sounds().size(), 1u);
  EXPECT_EQ(s->loop.CommandLine, "");
}

// While the cursor stands on an entry shown under an alias, the header row names the
// host file (cut in the middle to the panel's width); elsewhere it is the usual header,
// and a panel the cursor has left gets its usual header back.
TEST_F(CoreTest, TheHeaderRowNamesTheHostFileBehindAnAlias) {
  const std::string longName =
      "A very long host name for one file that is longer than the panel.txt";
  const std::string shown = "A v..that is longer than the panel.txt";
  auto right = [&] { return Row(2).substr(Row(2).rfind("\u2551\u2551") + 6); };
  struct Case {
    std::string keys, header;
  };
  const Case cases[] = {
      {"", shown},                      // brief mode, on the alias
      {"<down>", "pellmar  ini"},       // on a plain name: the entry's line
      {"<c-w>", shown},                 // full mode, on the alias
      {"<c-w><down>", "Filename Ext"},  // full mode elsewhere: the column titles
      {"<c-w><tab>", "Filename Ext"},   // the cursor went to the other panel
      {"<tab><down><tab>", shown},      // and came back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
    MakeFile(longName);
    MakeFile("PLAIN.TXT");
    Keys(c.keys);
    Run();
    EXPECT_EQ(right().substr(0, c.header.size()), c.header);
  }
}

TEST_F(CoreTest, TabSwitchesPanelsWhenBothListFiles) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::Tab);
  Run();
  EXPECT_EQ(s->prog.ActivePanel, 1);
}

// A prompt of 60 characters leaves the command line 19 columns: its keys still work there.
TEST_F(CoreTest, CommandLineKeysWorkBehindALongPrompt) {
  for (std::string last : {"abcdefgh.i", "abcdefgh.ij"}) {  // C:\...\ of 58 and 59 characters
    std::string dir = "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/" + last;
    MakeDir(dir);
    WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
    fs::current_path(Host(dir));
    Key(k::Tab);
    Run();
    EXPECT_EQ(s->prog.ActivePanel, 1) << last;
    EXPECT_EQ(s->loop.CommandLine, "") << last;
    fs::current_path(Host(""));
  }
}

TEST_F(CoreTest, CtrlUSwapsPanelsAndRefusesWhenBothShowOneDirectory) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::CtrlU);
  Run();
  EXPECT_TRUE(Clicked());
}

TEST_F(CoreTest, CtrlUSwapsThePanelsAndTheCursorGoesWithItsDirectory) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("A");
  MakeDir("B");
  Key(k::CtrlU);
  Run({"C:\\A", "C:\\B"});  // the right panel (active) on A, the left on B
  EXPECT_EQ(s->prog.ActivePanel, 1);
  EXPECT_EQ(s->panel[1].Path, "C:\\A\\");
  EXPECT_EQ(s->panel[2].Path, "C:\\B\\");
  EXPECT_THAT(Row(1).substr(0, 60), HasSubstr("C:\\A"));
}

TEST_F(CoreTest, CtrlPSwitchesTheOtherPanelOffAndOn) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::CtrlP);
  Run();
  EXPECT_FALSE(s->OtherP().Visible);
  EXPECT_THAT(Row(1).substr(0, 40), Not(HasSubstr("\u2550")));
}

TEST_F(CoreTest, CtrlF1HidesTheLeftPanel) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::CtrlF1);
  Run();
  EXPECT_FALSE(s->panel[1].Visible);
  EXPECT_TRUE(s->panel[2].Visible);
}

TEST_F(CoreTest, HeightTogglesBetweenHalfAndFullPanels) {
  WriteConfig();
  Key(k::CtrlQ);
  Run();
  EXPECT_EQ(s->prog.PanelBottomRow, 23);
  EXPECT_THAT(Row(23), HasSubstr("F1Help"));
}

TEST_F(CoreTest, A24RowTerminalHoldsTheFullHeightLayout) {
  console.SetRows(24);
  WriteConfig([](config::Settings& st) { st.FullHeightPanels = true; });
  Run();
  EXPECT_EQ(s->video.Rows, 24);
  EXPECT_EQ(s->prog.PanelBottomRow, 23);
  EXPECT_THAT(Row(23), HasSubstr("F1Help"));
  EXPECT_EQ(s->video.CursorRow, 24);
}

// Full-height panels on a tall terminal keep the bar and the command line on the screen,
// whatever its height from 43 rows up, at start and after a resize.
TEST_F(CoreTest, FullHeightPanelsFitEveryTallTerminal) {
  for (int rows : {43, 46, 49, 50}) {
    SCOPED_TRACE(rows);
    console.SetRows(rows);
    WriteConfig([](config::Settings& st) {
      st.FullHeightPanels = true;
      st.StatusPanelShown = false;
    });
    Key(k::Down);
    Run();
    EXPECT_EQ(s->prog.PanelBottomRow, rows - 2);
    EXPECT_THAT(Row(rows - 2), HasSubstr("F1Help"));
    EXPECT_THAT(Row(rows - 3), HasSubstr("Bytes"));  // the information line
    EXPECT_GT(s->video.CursorRow, rows - 2);         // the prompt below them
    EXPECT_THAT(Row(s->video.CursorRow), HasSubstr("C:\\\u25BA"));
  }
  console.SetRows(50);
  console.PushResize(44);
  Key(k::Down);
  Run();
  EXPECT_EQ(s->prog.PanelBottomRow, 42);
  EXPECT_THAT(Row(42), HasSubstr("F1Help"));
}

TEST_F(CoreTest, LinesBeepsOnATerminalUnder43Rows) {
  WriteConfig();
  Key(k::AltF9);
  Run();
  EXPECT_TRUE(Clicked());
  EXPECT_EQ(s->video.Rows, 25);
}

TEST_F(CoreTest, PanelsKeyShowsTheDosScreenAndComesBack) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::F2);
  Run();
  EXPECT_FALSE(s->loop.PanelsUp);
  EXPECT_THAT(Row(1), Not(HasSubstr("\u2554")));  // no panel frame
  EXPECT_THAT(Screen(), HasSubstr("C:\\\u25BA"));
}

TEST_F(CoreTest, PanelsKeyTwiceBringsThePanelsBack) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Keys("<f2><f2>");
  Run();
  EXPECT_TRUE(s->loop.PanelsUp);
  EXPECT_THAT(Row(1), HasSubstr("\u2554"));
}

TEST_F(CoreTest, EnterOnATypedCommandGoesToTheHistoryAndBringsThePanelsBack) {
  WriteConfig();
  Text("dir");
  Key(k::Enter);
  Run();
  ASSERT_EQ(lists::HistoryCount(*s), 1);
  EXPECT_EQ(lists::HistoryEntry(*s, 1), "dir");
  EXPECT_FALSE(s->loop.CommandReady);
  EXPECT_TRUE(s->loop.PanelsUp);
  EXPECT_THAT(Screen(), HasSubstr("C:\\\u25BAdir"));
}

TEST_F(CoreTest, QuitAsksAndSavesPanelStatesWhenAutoSaveIsOn) {
  WriteConfig([](config::Settings& st) {
    st.AutoSavePanelStates = true;
    st.StatusPanelShown = false;
  });
  Key(k::Tab);  // left panel active
  Keys("<f10>Y");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(s->prog.Ending);
  std::ifstream in(Host("PELLMAR.INI"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The active panel is position 14 of the flags line: "T" for the left panel.
  ASSERT_GE(text.str().size(), 14u);
  EXPECT_EQ(text.str()[13], 'T');
}

TEST_F(CoreTest, QuitAnsweredNoGoesOn) {
  WriteConfig();
  Keys("<f10>N");
  Run();
  EXPECT_EQ(s->prog.ExitCode, 0);
  EXPECT_TRUE(s->loop.PanelsUp);
}

TEST_F(CoreTest, TerminalResizeLaysThePanelsOutAgain) {
  WriteConfig();
  console.PushResize(50);
  Key(k::Down);
  Run();
  EXPECT_EQ(s->video.Rows, 50);
  EXPECT_TRUE(s->prog.ManyLines);
  EXPECT_EQ(s->prog.PanelBottomRow, 30);
  EXPECT_THAT(Row(30), HasSubstr("F1Help"));
}

// A terminal that grows and shrinks again leaves one prompt on the screen, below the
// panels, with the output above it.
TEST_F(CoreTest, AResizeLeavesOnePrompt) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  console.PushResize(50);
  Key(k::Down);
  console.PushResize(25);
  Key(k::Down);
  Run();
  ASSERT_EQ(s->video.Rows, 25);
  int prompts = 0;
  for (int r = 1; r <= 25; ++r)
    if (Row(r).find("C:\\\u25BA") != std::string::npos) ++prompts;
  EXPECT_EQ(prompts, 1) << Screen();
  EXPECT_THAT(Row(s->video.CursorRow), HasSubstr("C:\\\u25BA"));
  EXPECT_GT(s->video.CursorRow, 15);
}

// A resize while a dialog is open lays the panels out again once it has closed.
TEST_F(CoreTest, AResizeDuringADialogTakesEffectAfterIt) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Key(k::F7);  // the MkDir prompt
  console.PushResize(43);
  Keys("<esc><down>");
  Run();
  EXPECT_EQ(s->video.Rows, 43);
  EXPECT_EQ(s->prog.PanelBottomRow, 30);
  EXPECT_THAT(Row(30), HasSubstr("F1Help"));
}

// The same for the Lines command, down to 25 rows and back: the DOS screen shows one
// prompt.
TEST_F(CoreTest, LinesThereAndBackLeavesOnePrompt) {
  console.SetRows(50);
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  Keys("<a-f9><a-f9><f2>");
  Run();
  ASSERT_EQ(s->video.Rows, 50);
  int prompts = 0;
  for (int r = 1; r <= 50; ++r)
    if (Row(r).find("C:\\\u25BA") != std::string::npos) ++prompts;
  EXPECT_EQ(prompts, 1) << Screen();
}

// The left and right variants of Width and Data work on their own panel, whichever is
// active: the other one through "switch panels, key, switch panels".
TEST_F(CoreTest, CommandsForOnePanelActOnThatPanel) {
  struct Case {
    uint8_t key;
    int panel;
    bool panels::PanelState::*flag;
  };
  const Case cases[] = {
      {k::WidthLeft, 1, &panels::PanelState::FullMode},
      {k::WidthRight, 2, &panels::PanelState::FullMode},
      {k::DataLeft, 1, &panels::PanelState::AttrMode},
      {k::DataRight, 2, &panels::PanelState::AttrMode},
  };
  for (const Case& c : cases) {
    WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
    Run();
    const bool before[3] = {false, s->panel[1].*c.flag, s->panel[2].*c.flag};
    Key(c.key);  // the right panel is active
    Run();
    EXPECT_NE(before[c.panel], s->panel[static_cast<size_t>(c.panel)].*c.flag) << int(c.key);
    EXPECT_EQ(before[3 - c.panel], s->panel[static_cast<size_t>(3 - c.panel)].*c.flag)
        << int(c.key);
    EXPECT_EQ(s->prog.ActivePanel, 2);
  }
}

TEST_F(CoreTest, CommandForTheOtherPanelClicksWhileItShowsTheStatus) {
  WriteConfig();  // the left panel shows the status, the right one is active
  Key(k::WidthLeft);
  Key(k::Down);
  Run();
  EXPECT_TRUE(Clicked());
  EXPECT_EQ(s->prog.ActivePanel, 2);
  EXPECT_EQ(console.Pending(), 0u);
}

TEST_F(CoreTest, BrowsePartnerFollowsTheCursor) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("A/SUB/DEEP");
  MakeFile("A/FILE.TXT");
  Keys("<c-b><down>");  // from ".." to SUB
  Run({"C:\\A"});
  EXPECT_TRUE(s->panels.BrowseMode);
  EXPECT_EQ(s->ActiveP().Count, 2);  // "..", SUB: files are not listed
  EXPECT_EQ(s->OtherP().Path, "C:\\A\\SUB\\");
  EXPECT_THAT(Row(4).substr(0, 40), HasSubstr("DEEP"));
}

// Shift+F4 asks for the name of the file to edit: a name that cannot be a DOS name says
// so instead of doing nothing; a good one opens the editor on a new file.
TEST_F(CoreTest, EditFilePromptRefusesANameThatIsNoDosName) {
  WriteConfig([](config::Settings& st) {
    st.StatusPanelShown = false;
    st.EditorCommand = "{Internal}";
  });
  Keys("<s-f4>");
  Text("new file.txt");
  Keys("<enter><esc><s-f4>");
  Text("new.txt");
  Keys("<enter>x<f2><esc>");
  Run();
  EXPECT_TRUE(console.Asked("Unable to read file"));
  EXPECT_TRUE(console.Asked(" NEW.TXT "));
  std::ifstream in(Host("new.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
}

}  // namespace
}  // namespace pellmar::testing
