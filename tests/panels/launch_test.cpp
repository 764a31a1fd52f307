// Launching files, menu commands, hotkeys and the batch builder on real files: the
// command each one hands to the main loop (or the file it writes), with the files' host
// names quoted for the shell.
#include "panels/launch.hpp"

#include <gtest/gtest.h>

#include "lists/history.hpp"
#include "panels/batch_builder.hpp"
#include "panels/panel_files_fixture.hpp"
#include "platform/keys.hpp"
#include "platform/shell_quote.hpp"

namespace pellmar::testing {
namespace {

namespace k = key;

class LaunchTest : public PanelFilesTest {
 protected:
  void SetUp() override {
    auto& st = s->settings;
    st.ProgramAssociations = {};
    st.HotkeyCommands = {};
    st.Viewer1Command = "less";
    st.Viewer2Command = "{Internal}";
    st.EditorCommand = "vi";
    st.InternalEditorOnF4 = false;
    s->prog.CommandBatchFile = "~PELLMAR.BAT";
  }
  void On(const std::string& name) {
    Load(1, "C:\\");
    int i = IndexOf(1, name);
    ASSERT_GT(i, 0) << name;
    s->panel[1].Current = i;
  }
  // What was handed to the main loop, then forgotten for the next call.
  std::string Generated() {
    std::string c = s->loop.CommandReady && s->loop.GeneratedCommand ? s->loop.CommandLine : "";
    s->loop.CommandReady = s->loop.GeneratedCommand = false;
    s->loop.CommandLine.clear();
    return c;
  }
};

TEST_F(LaunchTest, AssociationsMatchByPatternAndKind) {
  auto& a = s->settings.ProgramAssociations;
  a[0] = {"", "never", true, false};  // not in use: matches no file without an extension
  a[1] = {"TXT", "list", true, true};
  a[2] = {"D?C", "edit ! /R", true, false};
  a[3] = {"*", "any", true, false};
  EXPECT_EQ(panels::FindAssociation(*s, ".TXT", true).Index, 2);
  EXPECT_EQ(panels::FindAssociation(*s, ".txt", false).Index, 4);  // Enter kind: the "*"
  EXPECT_EQ(panels::FindAssociation(*s, ".DOC", false).Index, 3);
  EXPECT_EQ(panels::FindAssociation(*s, ".DAT", false).Index, 3);  // "D?C" compares one letter
  EXPECT_EQ(panels::FindAssociation(*s, "", true).Index, 0);
}

TEST_F(LaunchTest, EnterAndF3BuildTheirCommands) {
  MakeFile("C:\\letter.doc", "x");
  MakeFile("C:\\readme.txt", "x");
  MakeFile("C:\\My Notes.txt", "x");
  MakeFile("C:\\setup.bat", "echo hi\n");
  MakeFile("C:\\-rf.doc", "x");
  auto& a = s->settings.ProgramAssociations;
  a[0] = {"DOC", "EDIT ! /R", true, false};
  a[1] = {"TXT", "&LIST", true, true};

  On("LETTER.DOC");
  panels::OpenEntry(*s, 1, k::Enter);
  EXPECT_EQ(Generated(), "EDIT letter.doc /R");
  EXPECT_EQ(lists::HistoryEntry(*s, lists::HistoryCount(*s)), "EDIT letter.doc /R");
  // No Enter-kind association for TXT: the first F3-kind one serves.
  On("README.TXT");
  panels::OpenEntry(*s, 1, k::Enter);
  EXPECT_EQ(Generated(), "LIST readme.txt");
  // A name with a blank is one word; a name that looks like an option is not one.
  On("MYNOTE~1.TXT");
  panels::OpenEntry(*s, 1, k::F3);
  EXPECT_EQ(Generated(), "LIST 'My Notes.txt'");
  On("-RF.DOC");
  panels::OpenEntry(*s, 1, k::Enter);
  EXPECT_EQ(Generated(), "EDIT ./'-rf.doc' /R");
  // Shift+F3 and F4 take the viewer and editor settings.
  On("README.TXT");
  panels::OpenEntry(*s, 1, k::ShiftF3);
  EXPECT_EQ(Generated(), "less readme.txt");
  panels::OpenEntry(*s, 1, k::F4);
  EXPECT_EQ(Generated(), "vi readme.txt");

  On("SETUP.BAT");
  panels::OpenEntry(*s, 1, k::Enter);
  EXPECT_EQ(Generated(), "SETUP.BAT");
  EXPECT_EQ(lists::HistoryEntry(*s, lists::HistoryCount(*s)), "SETUP.BAT");
}

TEST_F(LaunchTest, ExecutableFilesRunFromTheirDirectory) {
  MakeFile("C:\\run.sh", "#!/bin/sh\n");
  fs::permissions(Host("C:\\RUN.SH"), fs::perms::owner_exec, fs::perm_options::add);
  MakeFile("C:\\plain", "x");
  On("RUN.SH");
  panels::OpenEntry(*s, 1, k::Enter);
  EXPECT_EQ(Generated(), "./run.sh");
  On("PLAIN");
  panels::OpenEntry(*s, 1, k::Enter);  // not executable, no association: the viewer
  EXPECT_EQ(Generated(), "less plain");
}

TEST_F(LaunchTest, KeysThatDoNotApplyBeep) {
  MakeDir("C:\\SUB");
  On("SUB");
  console.ClearSounds();
  panels::OpenEntry(*s, 1, k::F3);
  EXPECT_EQ(console.Sounds().size(), 1u);
  EXPECT_EQ(Generated(), "");
  panels::OpenEntry(*s, 1, k::CtrlF4);  // nothing tagged: the error box takes a key
  EXPECT_EQ(Generated(), "");
}

TEST_F(LaunchTest, MultiEditorGetsEveryTaggedName) {
  MakeFile("C:\\a.txt", "x");
  MakeFile("C:\\b c.txt", "x");
  MakeFile("D:\\d.txt", "x");
  Load(2, "D:\\");
  Tag(2, "D.TXT");
  On("A.TXT");
  Tag(1, "A.TXT");
  Tag(1, "BC~1.TXT");
  s->panel[2].Visible = true;
  s->settings.MultiEditorCommand = "vi -p";
  panels::OpenEntry(*s, 1, k::CtrlF4);
  EXPECT_EQ(Generated(),
            "vi -p a.txt 'b c.txt' " + platform::ShellQuote(Host("D:\\D.TXT").string()));

  // The other panel showing the status or a quick view shows no files: what was tagged
  // there before is not in sight, and is not edited.
  for (bool* mode : {&s->panels.StatusMode, &s->panels.ViewerMode}) {
    *mode = true;
    panels::OpenEntry(*s, 1, k::CtrlF4);
    EXPECT_EQ(Generated(), "vi -p a.txt 'b c.txt'");
    *mode = false;
  }
  for (auto& e : s->panel[1].Entries) e.Tagged = false;
  s->panels.StatusMode = true;
  console.ClearSounds();
  panels::OpenEntry(*s, 1, k::CtrlF4);
  EXPECT_EQ(Generated(), "");
  EXPECT_FALSE(console.Sounds().empty());  // error 19, nothing tagged
}

TEST_F(LaunchTest, MenuCommandLanguage) {
  MakeFile("C:\\report.doc", "x");
  On("REPORT.DOC");
  panels::RunMenuCommand(*s, "DEL !");
  EXPECT_EQ(Generated(), "DEL report.doc ");
  panels::RunMenuCommand(*s, "copy ! a:");
  EXPECT_EQ(Generated(), "copy report.doc a:");
  // "?" asks, the cursor standing after the first part and two blanks.
  console.PushKeys("x <enter>");
  panels::RunMenuCommand(*s, "TPC ? /M");
  EXPECT_EQ(Generated(), "TPC  x /M");
  console.PushKeys("<esc><esc>");
  panels::RunMenuCommand(*s, "TPC ? /M");
  EXPECT_EQ(Generated(), "");
  panels::RunMenuCommand(*s, "echo plain");
  EXPECT_EQ(Generated(), "echo plain");
}

TEST_F(LaunchTest, UserMenusChooseALineAndEditTheirFile) {
  MakeFile("C:\\report.doc", "x");
  On("REPORT.DOC");
  s->prog.ProgramDirectory = "C:\\";
  s->prog.BaseName = "PELLMAR";
  MakeFile("C:\\pellmar.mnu",
           "A  Archive  ~ tar cf a.tar !\nB  Other  ~ echo other\nC  No command\n");
  console.PushKeys("B");
  panels::UserMenu(*s, 1);
  EXPECT_EQ(Generated(), "echo other");
  console.PushKeys("A");
  panels::UserMenu(*s, 1);
  EXPECT_EQ(Generated(), "tar cf a.tar report.doc ");
  console.PushKeys("C");  // a line without "~" runs nothing
  panels::UserMenu(*s, 1);
  EXPECT_EQ(Generated(), "");
  // F4 edits the menu, and the menu shows again afterwards.
  console.PushKeys("<f4><c-end><enter>D  Added  ~ echo added<f2><esc>D");
  panels::UserMenu(*s, 1);
  EXPECT_EQ(Generated(), "echo added");
  // No local menu yet: the menu editor opens to make one.
  Load(1, "D:\\");
  ASSERT_EQ(s->dos.ChDir("D:\\"), 0);
  ASSERT_EQ(s->dos.SetCurrentDrive('D'), 0);
  console.PushKeys("A  Local  ~ echo local<f2><esc>");
  panels::UserMenu(*s, 2);
  EXPECT_TRUE(Exists("D:\\pellmar.mnu"));
}

TEST_F(LaunchTest, HotkeysRunTheirCommands) {
  MakeFile("C:\\report.doc", "x");
  On("REPORT.DOC");
  auto& h = s->settings.HotkeyCommands;
  h[0] = {"Wc", "&wc -l !", false};
  h[1] = {"", "", true};
  panels::Hotkey(*s, 1);
  EXPECT_TRUE(s->exec.RunUnswapped);  // its swap flag is clear
  EXPECT_EQ(Generated(), "wc -l report.doc ");
  s->exec.RunUnswapped = false;
  console.ClearSounds();
  panels::Hotkey(*s, 2);
  EXPECT_EQ(console.Sounds().size(), 1u);
  EXPECT_EQ(Generated(), "");
}

TEST_F(LaunchTest, BatchLinesByFormat) {
  MakeFile("C:\\a.txt", "x");
  MakeFile("C:\\long name.text", "x");
  On("A.TXT");
  Tag(1, "A.TXT");
  Tag(1, "LONGNA~1.TEX");
  auto& sh = s->panels;
  sh.BatchTextBefore = "COPY";
  sh.BatchTextAfter = "A:";
  sh.BatchNameFormat = 'F';
  EXPECT_EQ(
      panels::BatchLines(*s, "~PELLMAR.BAT"),
      (std::vector<std::string>{"@echo off", "COPY a.txt        A:", "COPY 'long name.text' A:"}));
  sh.BatchNameFormat = 'N';
  sh.BatchTextBefore.clear();
  EXPECT_EQ(panels::BatchLines(*s, "LIST.TXT"),
            (std::vector<std::string>{"a         A:", "'long name' A:"}));
  sh.BatchNameFormat = 'P';
  sh.BatchTextAfter.clear();
  std::string dir = Host("C:\\").string();
  if (dir.back() != '/') dir += '/';
  EXPECT_EQ(panels::BatchLines(*s, "LIST.TXT")[0], platform::ShellQuote(dir + "a.txt"));
}

TEST_F(LaunchTest, BatchBuilderRunsTheDefaultFileAndOnlyWritesOthers) {
  MakeFile("C:\\a.txt", "x");
  MakeFile("C:\\b.txt", "x");
  On("A.TXT");
  Tag(1, "A.TXT");
  Tag(1, "B.TXT");
  // File name, text before, format, text after; F2 saves.
  console.PushKeys("<tab>COPY<tab>f<tab>A:<f2>");
  panels::BuildBatchList(*s);
  // The sample line follows the keys: the F2 was read with the last one typed shown.
  auto shown = [&](const std::string& text) {
    for (const auto& v : console.shots) {
      std::string row;
      for (int c = 1; c <= v.Columns; ++c) row += static_cast<char>(v.At(16, c).Ch);
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(shown("Batch line :  COPY C:\\FILENAME.EXT"));
  EXPECT_TRUE(shown("Batch line :  COPY FILENAME.EXT A:"));
  EXPECT_EQ(Bytes("C:\\~PELLMAR.BAT"), "@echo off\nCOPY a.txt        A:\nCOPY b.txt        A:\n");
  EXPECT_EQ(Generated(), "C:\\~PELLMAR.BAT");
  EXPECT_TRUE(s->loop.DeleteBatchAfterRun);
  EXPECT_EQ(s->prog.CommandBatchPath, "C:\\~PELLMAR.BAT");
  s->loop.DeleteBatchAfterRun = false;

  // The texts are remembered; another name is only written. A wrong format letter beeps.
  console.PushKeys("LIST.TXT<tab><tab>x<f2>");
  console.ClearSounds();
  panels::BuildBatchList(*s);
  EXPECT_EQ(Bytes("C:\\list.txt"), "COPY a.txt        A:\nCOPY b.txt        A:\n");
  EXPECT_EQ(Generated(), "");
  EXPECT_FALSE(s->loop.DeleteBatchAfterRun);
  EXPECT_EQ(console.Sounds().size(), 1u);

  // Esc writes nothing.
  console.PushKeys("OTHER.TXT<esc><esc>");
  panels::BuildBatchList(*s);
  EXPECT_FALSE(Exists("C:\\other.txt"));
}

TEST_F(LaunchTest, BatchFilesHoldTheHostNamesOfTheirFiles) {
  // The shell reads the file as it stands: a name outside ASCII is written in the host's
  // own bytes, as is a text typed before it.
  MakeFile("C:\\caf\xC3\xA9.txt", "x");
  MakeFile(
      "C:\\a\xE2\x80\x94"
      "b.txt",
      "x");
  Load(1, "C:\\");
  for (auto& e : s->panel[1].Entries) e.Tagged = !panels::IsDirectory(e);
  s->panel[1].Current = 1;
  s->panels.BatchTextBefore = "echo \x82";  // typed as the CP437 e acute
  s->panels.BatchTextAfter.clear();
  s->panels.BatchNameFormat = 'F';
  console.PushKeys("LIST.TXT<f2>");
  panels::BuildBatchList(*s);
  std::string text = Bytes("C:\\list.txt");
  EXPECT_NE(text.find("echo \xC3\xA9 'caf\xC3\xA9.txt'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("echo \xC3\xA9 'a'\"$(printf '\\342\\200\\224')\"'b.txt'\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace pellmar::testing
