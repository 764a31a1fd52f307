// The configuration and network set-up files on a real drive: a temporary directory
// mapped as C:.
#include "config/config_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "config/network_setup.hpp"
#include "platform/scripted_console.hpp"
#include "session/session.hpp"
#include "support/temp_drive.hpp"

namespace pellmar::config {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty temporary directory as drive C: and sessions that work on it. Tests act
// through a Session and then look at the same files from the host side with ReadHost, HostFile and
// FileCount, so that what was saved is checked independently of the code that loads it.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Each call starts with fresh state over the same directory, so a second session stands for the
  // program being started again. Only what reached the disk passes from one to the next.
  std::unique_ptr<Session> NewSession() {
    auto s = std::make_unique<Session>(console_, "C:" + root_.string());
    s->prog.BaseName = "PELLMAR";
    s->prog.ProgramDirectory = "C:\\";
    s->screen.Video.ColorMode = 2;
    return s;
  }

  // Host files of the drive, found without regard to case.
  fs::path HostFile(const std::string& relative) const {
    // The path is resolved one component at a time. A component without a match keeps the spelling
    // given, so the result can still be handed to fs::exists or fs::remove.
    fs::path dir = root_;
    std::stringstream parts(relative);
    std::string part;
    while (std::getline(parts, part, '/')) {
      fs::path found = dir / part;
      // Iterating over a missing directory would throw, so it is tested first.
      if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) {
          std::string a = e.path().filename().string(), b = part;
          for (auto* t : {&a, &b})
            for (char& c : *t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          if (a == b) found = e.path();
        }
      dir = found;
    }
    return dir;
  }
  std::string ReadHost(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string, so callers that need its presence
    // must check for text.
    std::ifstream in(HostFile(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteHost(const std::string& relative, const std::string& text) {
    // The name is used exactly as spelled, without the case search of HostFile; missing parent
    // directories are created.
    fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  size_t FileCount() const {
    // Counts the entries directly in the root, subdirectories included as one entry each but not
    // searched.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
  }

  // Uses the same base name and colour mode as NewSession, so that whole Settings objects can be
  // compared.
  static Settings Defaults() {
    Settings st;
    SetDefaultSettings(st, "PELLMAR", 2);
    return st;
  }

  testing::TempDrive drive_{"config"};
  // Initialised from drive_, which must therefore stay declared before it.
  const fs::path root_ = drive_.Root();
  platform::ScriptedConsole console_;
};

TEST_F(ConfigFileTest, MissingFileLeavesTheDefaults) {
  auto s = NewSession();
  // Values that differ from the defaults are set first, so the test shows that the load resets
  // them rather than leaving them alone.
  s->settings.ExpertMode = true;
  s->panel[1].FullMode = true;
  // A missing file is reported by a nonzero result, yet the settings are still filled in.
  EXPECT_NE(LoadSettings(*s, LoadStartUp), 0);
  EXPECT_EQ(s->prog.UserFileStem, "C:\\PELLMAR");
  EXPECT_TRUE(s->settings == Defaults());
  // The start-up panel states: brief listing by name, right panel active, status panel.
  EXPECT_FALSE(s->panel[1].FullMode);
  EXPECT_EQ(s->panel[2].SortKey, 'F');
  EXPECT_EQ(s->prog.ActivePanel, 2);
  EXPECT_EQ(s->prog.OtherPanel, 1);
  EXPECT_TRUE(s->panels.StatusMode);
}

TEST_F(ConfigFileTest, SavedSettingsAndPanelStatesComeBackAtStartUp) {
  {
    auto s = NewSession();
    LoadSettings(*s, LoadStartUp);
    s->settings.ExpertMode = true;
    s->settings.ColorMode = 1;
    s->settings.LineCursor = false;
    s->settings.ScreenSaverPassword = "pw";
    s->settings.QuickDirectories[2] = "C:\\WORK";
    // A long command, to show that all 64 characters come back.
    s->settings.HotkeyCommands[3].Command = std::string(64, 'k');
    s->panel[1].SortKey = 'S';
    s->panel[2].FullMode = true;
    s->panel[1].AttrMode = true;
    s->prog.ActivePanel = 1;
    s->prog.OtherPanel = 2;
    // Panel 2 is the other panel here, so its hidden state comes back below as OtherPanelVisible
    // being false.
    s->panel[2].Visible = false;
    s->panels.StatusMode = false;
    ASSERT_TRUE(SaveSettings(*s, true));
  }
  std::string text = ReadHost("PELLMAR.INI");
  ASSERT_FALSE(text.empty());
  // As many CRs as LFs, and no two LFs in a row: the file has 180 lines, each counted with its CR.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 180);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 180);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  EXPECT_EQ(FileCount(), 1u);  // no scratch file left behind

  auto s = NewSession();
  EXPECT_EQ(LoadSettings(*s, LoadStartUp), 0);
  EXPECT_TRUE(s->settings.ExpertMode);
  EXPECT_EQ(s->settings.ScreenSaverPassword, "pw");
  EXPECT_EQ(s->settings.QuickDirectories[2], "C:\\WORK");
  EXPECT_EQ(s->settings.HotkeyCommands[3].Command, std::string(64, 'k'));
  EXPECT_EQ(s->screen.Video.ColorMode, 1);
  EXPECT_FALSE(s->screen.Video.LineCursor);
  EXPECT_EQ(s->panel[1].SortKey, 'S');
  EXPECT_TRUE(s->panel[2].FullMode);
  EXPECT_TRUE(s->panel[1].AttrMode);
  EXPECT_FALSE(s->panel[1].FullMode);
  EXPECT_EQ(s->prog.ActivePanel, 1);
  EXPECT_EQ(s->prog.OtherPanel, 2);
  EXPECT_FALSE(s->settings.OtherPanelVisible);  // start-up hides the other panel
  EXPECT_FALSE(s->panels.StatusMode);

  // Saved again unchanged, the file is the same.
  s->panel[2].Visible = false;
  // Panel 2 was hidden again by hand because this session has to match the state of the first
  // save. The file must then be the same byte for byte.
  ASSERT_TRUE(SaveSettings(*s, true));
  EXPECT_EQ(ReadHost("PELLMAR.INI"), text);
}

TEST_F(ConfigFileTest, SaveNeverWritesThroughAPlantedScratchNameAndKeepsTheOldFileOnFailure) {
  // What another user could leave where a save writes: the old scratch names, as a link
  // to a file of the victim's and as a plain file.
  std::ofstream(root_ / "victim") << "precious";
  // A save that opened this name for writing would follow the link and overwrite the victim file.
  // The checks below want both the target's text and the link itself unchanged.
  fs::create_symlink(root_ / "victim", root_ / "pellmar.$ni");
  auto s = NewSession();
  LoadSettings(*s, LoadStartUp);
  ASSERT_TRUE(SaveSettings(*s, true));
  EXPECT_EQ(ReadHost("victim"), "precious");
  EXPECT_TRUE(fs::is_symlink(root_ / "pellmar.$ni"));
  std::string saved = ReadHost("PELLMAR.INI");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 180);

  // A directory that takes no new files: the save fails and the old file stays whole.
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  // The setting is flipped so that a save that did get through would change the file and be
  // noticed.
  s->settings.ExpertMode = !s->settings.ExpertMode;
  if (access(root_.c_str(), W_OK) != 0) {  // root writes anyway
    EXPECT_FALSE(SaveSettings(*s, true));
    EXPECT_EQ(ReadHost("PELLMAR.INI"), saved);
  }
  // The owner's rights are given back so that the directory's entries can be removed again.
  fs::permissions(root_, fs::perms::owner_all);
}

TEST_F(ConfigFileTest, SetupSaveBeforeAnyFileWritesThePanelDefaults) {
  auto s = NewSession();
  LoadSettings(*s, LoadStartUp);
  // These panel changes must not reach the file: the save below is made without panel states and
  // there is no earlier file to take them from, so the group holds the defaults.
  s->panel[1].SortKey = 'D';
  s->panel[1].FullMode = true;
  s->prog.ActivePanel = 1;
  s->panels.StatusMode = false;
  s->settings.FullHeightPanels = true;
  ASSERT_TRUE(SaveSettings(*s, false));
  std::string line = ReadHost("PELLMAR.INI").substr(0, 32);
  // The panel group is the nine characters from position 5 of the first line.
  EXPECT_EQ(line.substr(5, 9), "FFFFFFFTF");
  EXPECT_EQ(line[18], 'T');
  EXPECT_EQ(s->settings.SavedFlagsLine, line);

  // A later save with the panel states, then one without: the group stays as saved.
  ASSERT_TRUE(SaveSettings(*s, true));
  std::string withStates = ReadHost("PELLMAR.INI").substr(0, 32);
  // Now the states of the session are written: the second character of the group is the D given to
  // SortKey above, where the default had F.
  EXPECT_EQ(withStates.substr(5, 9), "TDFFFTFTT");
  // The new sort key must stay out of the file, while ExpertMode, at position 3 of the line, must
  // get in. A save without panel states still updates the other flags.
  s->panel[1].SortKey = 'E';
  s->settings.ExpertMode = true;
  ASSERT_TRUE(SaveSettings(*s, false));
  std::string again = ReadHost("PELLMAR.INI").substr(0, 32);
  EXPECT_EQ(again.substr(5, 9), withStates.substr(5, 9));
  EXPECT_EQ(again[3], 'T');
}

TEST_F(ConfigFileTest, CancelledSetupRestoresAllButThePanelStates) {
  auto s = NewSession();
  LoadSettings(*s, LoadStartUp);
  s->settings.ShowClock = false;
  s->settings.ColorAssociations[5] = {"PAS", 3};
  ASSERT_TRUE(SaveSettings(*s, true));

  // Edits in the setup and panel changes since start.
  s->settings.ShowClock = true;
  s->settings.ExpertMode = true;
  s->settings.ColorAssociations[5] = {"XYZ", 9};
  // Entry 40 is empty in the saved file, so the reload has to clear it, not merely overwrite the
  // entries that have content.
  s->settings.ColorAssociations[40] = {"NEW", 2};
  s->settings.HotkeyCommands[0].Text = "Edited";
  s->settings.FullHeightPanels = true;
  s->panel[1].SortKey = 'U';
  s->prog.ActivePanel = 1;
  EXPECT_EQ(LoadSettings(*s, LoadAfterSetup), 0);
  EXPECT_FALSE(s->settings.ShowClock);
  EXPECT_FALSE(s->settings.ExpertMode);
  EXPECT_EQ(s->settings.ColorAssociations[5], (ColorAssociation{"PAS", 3}));
  EXPECT_EQ(s->settings.ColorAssociations[40], (ColorAssociation{"", 0}));
  EXPECT_EQ(s->settings.HotkeyCommands[0].Text, "Help");
  // FullHeightPanels counts with the panel states here: it keeps the value set in memory, although
  // the file was saved before the change.
  EXPECT_TRUE(s->settings.FullHeightPanels);
  EXPECT_EQ(s->panel[1].SortKey, 'U');
  EXPECT_EQ(s->prog.ActivePanel, 1);

  // Without a file the same goes back to the defaults.
  fs::remove(HostFile("PELLMAR.INI"));
  s->settings.ExpertMode = true;
  s->settings.QuickDirectories[0] = "C:\\EDITED";
  // The result is nonzero without a file, but the edits are still undone, this time to the
  // defaults; FullHeightPanels again stays as it was.
  EXPECT_NE(LoadSettings(*s, LoadAfterSetup), 0);
  EXPECT_FALSE(s->settings.ExpertMode);
  EXPECT_EQ(s->settings.QuickDirectories[0], "");
  EXPECT_TRUE(s->settings.ShowClock);
  EXPECT_TRUE(s->settings.FullHeightPanels);
}

TEST_F(ConfigFileTest, AfterAChildOnlyTheTablesAreReadAgain) {
  auto s = NewSession();
  LoadSettings(*s, LoadStartUp);
  s->settings.HotkeyCommands[4].Command = "+c:\\other.sys";
  s->settings.ProgramAssociations[10] = {"PRG", "run !", false, false};
  s->settings.QuickDirectories[1] = "C:\\SAVED";
  ASSERT_TRUE(SaveSettings(*s, false));

  // Unsaved changes in memory; the tables are released while the child runs.
  s->settings.ExpertMode = true;
  s->settings.ScreenSaverPassword = "unsaved";
  s->settings.ColorAssociations[0] = {"COM", 1};
  s->settings.QuickDirectories[1] = "C:\\UNSAVED";
  // Emptied as if released, so whatever is found in them after the load must have come from the
  // file.
  s->settings.ProgramAssociations.fill({});
  s->settings.HotkeyCommands.fill({});
  s->screen.Video.ColorMode = 0;
  s->settings.ColorMode = 0;
  EXPECT_EQ(LoadSettings(*s, LoadAfterChild), 0);
  EXPECT_TRUE(s->settings.ExpertMode);
  EXPECT_EQ(s->settings.ScreenSaverPassword, "unsaved");
  EXPECT_EQ(s->settings.ColorAssociations[0], (ColorAssociation{"COM", 1}));
  EXPECT_EQ(s->screen.Video.ColorMode, 0);
  // The quick directories are read again along with the tables, so an unsaved change to them is
  // lost, unlike the unsaved password and colours above.
  EXPECT_EQ(s->settings.QuickDirectories[1], "C:\\SAVED");
  EXPECT_EQ(s->settings.HotkeyCommands[4].Command, "+c:\\other.sys");
  EXPECT_EQ(s->settings.ProgramAssociations[10],
            (ProgramAssociation{"PRG", "run !", false, false}));
  // This entry was never edited: its default went into the file with the save and came back from
  // there.
  EXPECT_EQ(s->settings.ProgramAssociations[0].Command, "pellmarz");

  // Without a file the tables get their defaults back.
  fs::remove(HostFile("PELLMAR.INI"));
  s->settings.HotkeyCommands.fill({});
  LoadSettings(*s, LoadAfterChild);
  EXPECT_EQ(s->settings.HotkeyCommands, Defaults().HotkeyCommands);
  EXPECT_EQ(s->settings.ProgramAssociations, Defaults().ProgramAssociations);
}

TEST_F(ConfigFileTest, BadFilesLeaveDefaultsOrWhatTheyHold) {
  // The literals are split after \x01 because the letters C, B and D are hex digits and would
  // otherwise be read as part of the escape. The binary text gives its length, as it begins with a
  // zero byte.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"empty first line",
       "\r\n\x01"
       "CBT\r\n"},
      {"binary", std::string("\x00\xFF\xFE\x01\x1B\x7F\x80\x90", 8) + std::string(3000, '\xC4')},
      {"flags only",
       "\x01"
       "DBT"},
  };
  for (const Case& c : cases) {
    WriteHost("PELLMAR.INI", c.text);
    auto s = NewSession();
    // Bad content is no error: the load returns 0 as long as the file can be read, and falls back
    // on defaults for what it cannot use.
    EXPECT_EQ(LoadSettings(*s, LoadStartUp), 0) << c.name;
    Settings expected = Defaults();
    // The short line still counts as far as it goes: position 1 holds the swap drive D and
    // position 3 the T of ExpertMode. Everything after it keeps its default.
    if (c.name == std::string("flags only")) {
      expected.SwapDrive = 'D';
      expected.ExpertMode = true;
    }
    // The flags line is a copy of the file's own text and has no default to compare with, so it is
    // taken over into the expected value.
    if (!s->settings.SavedFlagsLine.empty()) expected.SavedFlagsLine = s->settings.SavedFlagsLine;
    // Arbitrary bytes may happen to set some flags, so the whole object is not compared, only
    // values that must stay within their range.
    if (c.name == std::string("binary")) {
      EXPECT_EQ(s->settings.ColorMode, 2);
      EXPECT_EQ(s->settings.SwapDrive, 'C');
      EXPECT_TRUE(s->settings.ActivePanel == 1 || s->settings.ActivePanel == 2);
      continue;
    }
    EXPECT_TRUE(s->settings == expected) << c.name;
  }
}

TEST_F(ConfigFileTest, AFailedSaveKeepsTheOldFile) {
  auto s = NewSession();
  LoadSettings(*s, LoadStartUp);
  ASSERT_TRUE(SaveSettings(*s, true));
  std::string before = ReadHost("PELLMAR.INI");

  // A read-only configuration file is left alone.
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\PELLMAR.INI", attr), 0);
  // The read-only bit is added to the attributes just read, so the others are kept.
  ASSERT_EQ(s->dos.SetAttr("C:\\PELLMAR.INI", attr | platform::AttrReadOnly), 0);
  s->settings.ExpertMode = true;
  EXPECT_FALSE(SaveSettings(*s, false));
  EXPECT_EQ(ReadHost("PELLMAR.INI"), before);
  // The refused save leaves no scratch file beside the old one.
  EXPECT_EQ(FileCount(), 1u);

  // A directory that does not exist.
  s->prog.UserFileStem = "C:\\MISSING\\PELLMAR";
  EXPECT_FALSE(SaveSettings(*s, false));
}

TEST_F(ConfigFileTest, NetworkSetUpFile) {
  fs::create_directories(root_ / "users" / "bob");
  fs::create_directories(root_ / "shared");
  // The log in the shared directory is what gives CurrentLogStamp a value in the cases that name
  // that directory.
  WriteHost("shared/PELLMAR.LOG", "log\r\n");
  struct Case {
    const char* name;
    const char* text;  // nullptr: no set-up file
    bool network;
    const char* stem;
  } cases[] = {
      {"no file", nullptr, false, "C:\\PELLMAR"},
      {"user dir", "c:\\users\\bob\\\r\nC:\\SHARED\r\n", true, "C:\\USERS\\BOB\\PELLMAR"},
      {"drive root", "C:\\\r\n", true, "C:\\PELLMAR"},
      {"missing dir", "C:\\USERS\\NOBODY\r\nC:\\SHARED\r\n", false, "C:\\PELLMAR"},
      {"empty first line", "\r\nC:\\SHARED\r\n", false, "C:\\PELLMAR"},
      {"missing drive", "Q:\\USERS\r\n", false, "C:\\PELLMAR"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // Each case starts without the set-up file of the one before; a file that is not there is no
    // failure.
    fs::remove(HostFile("PELLMAR.NET"), ec);
    if (c.text) WriteHost("PELLMAR.NET", c.text);
    auto s = NewSession();
    // The current directory is set to a known place, because checking the user directory must not
    // leave it changed.
    ASSERT_EQ(s->dos.ChDir("C:\\SHARED"), 0);
    // Network mode needs a first line that names an existing directory. Otherwise the stem falls
    // back to the program directory.
    EXPECT_EQ(ReadNetworkSetup(*s), c.network) << c.name;
    EXPECT_EQ(s->network.NetworkMode, c.network) << c.name;
    EXPECT_EQ(FormUserFileStem(*s), c.stem) << c.name;
    std::string cwd;
    EXPECT_EQ(s->dos.GetCurDir('C', cwd), platform::DosOk);
    EXPECT_EQ(cwd, "C:\\SHARED") << c.name;
    // The log is looked up from the second line whether or not the first is usable: with an empty
    // first line, network mode is off but the stamp is still expected.
    bool shared = c.text && std::string(c.text).find("SHARED") != std::string::npos;
    EXPECT_EQ(s->network.CurrentLogStamp != 0, shared) << c.name;
  }
}

TEST_F(ConfigFileTest, ANewNetworkUserStartsFromTheInstallation) {
  fs::create_directories(root_ / "users" / "ann");
  WriteHost("PELLMAR.NET", "C:\\USERS\\ANN\r\n\r\n");
  {
    // ReadNetworkSetup is not called in this session, so the save goes to the program directory
    // and not to the user's.
    auto s = NewSession();
    LoadSettings(*s, LoadStartUp);
    s->settings.ShowClock = false;
    s->settings.NetworkUserName = "ADMIN";
    ASSERT_TRUE(SaveSettings(*s, false));  // the installation's file
  }
  std::string installed = ReadHost("PELLMAR.INI");
  // The installed file is made read-only, to show that the user's copy does not take over that
  // state; otherwise the save further down would be refused.
  fs::permissions(HostFile("PELLMAR.INI"), fs::perms::owner_write, fs::perm_options::remove);

  auto s = NewSession();
  ASSERT_TRUE(ReadNetworkSetup(*s));
  EXPECT_EQ(LoadSettings(*s, LoadStartUp), 0);
  EXPECT_EQ(s->prog.UserFileStem, "C:\\USERS\\ANN\\PELLMAR");
  EXPECT_EQ(ReadHost("users/ann/PELLMAR.INI"), installed);
  EXPECT_FALSE(s->settings.ShowClock);
  EXPECT_FALSE(fs::exists(HostFile("users/ann/PELLMAR.$NI")));
  s->settings.NetworkUserName = "ANN";
  ASSERT_TRUE(SaveSettings(*s, false));           // the copy is the user's own, not read-only
  EXPECT_EQ(ReadHost("PELLMAR.INI"), installed);  // the installation's copy is only read
  // A third start has to find the user's own file. Had the installed one been copied again, the
  // name would read ADMIN.
  auto again = NewSession();
  ASSERT_TRUE(ReadNetworkSetup(*again));
  LoadSettings(*again, LoadStartUp);
  EXPECT_EQ(again->settings.NetworkUserName, "ANN");  // no second copy over the user's own
}

}  // namespace
}  // namespace pellmar::config
