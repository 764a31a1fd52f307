// The panel commands that move a panel, report on it or print from it, through the whole
// program on a scripted console: Alt+F1 and Alt+F2, F9, Tab on the status panel and
// Shift+F7.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "config/setup_fixture.hpp"
#include "panels/scan.hpp"
#include "platform/dos_sandbox.hpp"
#include "ui/format.hpp"

namespace pellmar::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class GoToTest : public WholeProgramTest {
 protected:
  // The title row of a panel: its path.
  std::string Title() const {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += static_cast<char>(s->video.At(1, c).Ch);
    return row;
  }
};

TEST_F(GoToTest, DriveMenuGoesToADriveAndRefusesAMissingFloppy) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("disks/d/SUB");
  // A: is a floppy without a disk (its directory does not exist).
  const std::string drives =
      ";A:" + Host("disks/nofloppy").string() + ";D:" + Host("disks/d").string();
  // Alt+F1: A first (error 1, the menu again), then D.
  Keys("<a-f1>a<enter>d");
  Run(drives);
  EXPECT_TRUE(console.Asked("Go to drive?"));
  EXPECT_TRUE(console.Asked("A ?{floppy}"));
  EXPECT_TRUE(console.Asked("Unable to locate drive"));
  EXPECT_EQ(s->panel[1].Path.substr(0, 3), "D:\\");
  EXPECT_THAT(Title(), HasSubstr("D:\\"));
}

TEST_F(GoToTest, DriveMenuKeepsTheDrivesCurrentDirectoryUnlessF2ChoosesTheRoot) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("disks/d/SUB");
  const std::string drives = ";D:" + Host("disks/d").string();
  // The right panel goes into D:\SUB and back to C:, then Alt+F2 D (its current
  // directory), then Alt+F1 with F2 on D (its root).
  Keys("<a-f2>d<enter><a-f2>c<a-f2>d");
  Run(drives);
  EXPECT_EQ(ui::StripBackslash(s->panel[2].Path), "D:\\SUB");
  console.shots.clear();
  s.reset();
  Keys("<a-f2>d<enter><a-f1><down><down><f2>");
  Run(drives);
  EXPECT_EQ(s->panel[1].Path, "D:\\");
}

TEST_F(GoToTest, InBrowseModeTheOtherPanelsDriveCannotBeChosen) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("SUB");
  // Ctrl+B: the left panel follows the right one's cursor; Alt+F1 clicks.
  Keys("<c-b><a-f1><c-b>");
  Run();
  EXPECT_FALSE(console.Asked("Go to drive?"));
  EXPECT_TRUE(Sounded(platform::Sound::Click));
}

TEST_F(GoToTest, QuickDirectoriesJumpOrFallBackWithTheirMessages) {
  MakeDir("WORK/DEEP");
  struct Case {
    std::string entry, message, path;
  } cases[] = {
      {"C:\\WORK\\DEEP", "", "C:\\WORK\\DEEP\\"},
      {"C:\\GONE", "Unable to do; directory does not exist", "C:\\"},
      {"Q:\\GONE", "Unable to do; drive does not exist", "C:\\WORK\\"},
  };
  for (const Case& c : cases) {
    WriteConfig([&](config::Settings& st) {
      st.StatusPanelShown = false;
      st.QuickDirectories[1] = c.entry;
      st.QuickDirectories[4] = "C:\\WORK";
    });
    console.shots.clear();
    // E first, so that the fall-back to the root is seen; then B.
    Keys(c.message.empty() ? "<f9>e<f9>b<c-r>" : "<f9>e<f9>b<enter>");
    Run();
    EXPECT_TRUE(console.Asked("Quick Directories")) << c.entry;
    EXPECT_TRUE(console.Asked("B " + c.entry)) << c.entry;
    if (!c.message.empty()) EXPECT_TRUE(console.Asked(c.message)) << c.entry;
    EXPECT_EQ(s->ActiveP().Path, c.path) << c.entry;
    s.reset();
  }
}

TEST_F(GoToTest, NoQuickDirectoriesSendsTheUserToSetup) {
  WriteConfig();
  Keys("<f9><enter>");
  Run();
  EXPECT_TRUE(
      console.Asked("Unable to do; use Setup (\x18"
                    "F10) to create your Quick Directories list"));
}

TEST_F(GoToTest, TabOnTheStatusPanelEditsTheLocalDescription) {
  // The status panel shows over the left panel; at full height it has room for the
  // local description.
  WriteConfig([](config::Settings& st) { st.FullHeightPanels = true; });
  MakeDir("PROJ");
  Keys("<enter>");  // into PROJ
  Keys("<tab>The project's notes<f2>");
  Run();
  EXPECT_TRUE(console.Asked("{Tab to make a local dirinfo file}"));
  EXPECT_EQ(Read("PROJ/pellmar.dat"), "The project's notes");
  // The status panel shows the new description.
  std::string shown;
  for (int r = 14; r <= 16; ++r)
    for (int c = 1; c <= 40; ++c) shown += static_cast<char>(s->video.At(r, c).Ch);
  EXPECT_THAT(shown, HasSubstr("The project's notes"));
}

// While the description window is open the clock stands at the right end of the top row;
// once it closes, that corner is the panel's frame again.
TEST_F(GoToTest, TheClockOfTheDescriptionWindowLeavesNoTimeBehind) {
  WriteConfig([](config::Settings& st) { st.ShowClock = true; });
  Keys("<tab><f10>");
  Run();
  EXPECT_EQ(Title().substr(75), "\xCD\xCD\xCD\xCD\xBB");
}

// A command that changes the directory's files shows its outcome in the status panel
// too: the description deleted here no longer stands there.
TEST_F(GoToTest, StatusPanelFollowsAFileCommandInTheSameDirectory) {
  WriteConfig([](config::Settings& st) { st.FullHeightPanels = true; });
  MakeFile("DIRINFO", "old notes\n");
  console.typeAhead = false;  // the answer waits for the question
  Keys("<f8>y");
  Run();
  EXPECT_TRUE(console.Asked("Delete file?"));
  EXPECT_FALSE(fs::exists(Host("DIRINFO")));
  std::string shown;
  for (int c = 1; c <= 40; ++c) shown += static_cast<char>(s->video.At(14, c).Ch);
  EXPECT_THAT(shown, HasSubstr("{Tab to make a local dirinfo file}"));
}

TEST_F(GoToTest, DescriptionPrefersTheOwnFileThenDirinfo) {
  WriteConfig([](config::Settings& st) { st.FullHeightPanels = true; });
  MakeFile("DIRINFO", "old notes\n");
  Keys("<tab><end> more<f2>");
  Run();
  EXPECT_EQ(Read("DIRINFO"), "old notes more\n");
  EXPECT_FALSE(fs::exists(Host("pellmar.dat")));
}

TEST_F(GoToTest, DescriptionsOfTenThousandLines) {
  WriteConfig([](config::Settings& st) { st.FullHeightPanels = true; });
  std::string small, large;
  for (int i = 1; i <= 10000; ++i) small += "d" + std::to_string(i % 10) + "\n";
  for (int i = 1; i <= 10000; ++i) large += "line number " + std::to_string(i) + "\n";
  MakeDir("SMALL");
  MakeDir("LARGE");
  MakeFile("SMALL/PELLMAR.DAT", small);
  MakeFile("LARGE/PELLMAR.DAT", large);
  // A small one is edited at its end; a large one is refused and kept as it was.
  Keys("<down><enter><tab><c-end>end<f2><c-pgup><up><enter><tab><enter>");
  Run();
  EXPECT_EQ(Read("SMALL/PELLMAR.DAT"), small + "end");
  EXPECT_TRUE(console.Asked("Unable to load file; too large"));
  EXPECT_EQ(Read("LARGE/PELLMAR.DAT"), large);
  EXPECT_TRUE(console.Asked("line number 1 "));
}

class PrintTest : public GoToTest {
 protected:
  ~PrintTest() override {
    for (int i = 1; i <= 3; ++i) unsetenv(("PELLMAR_LPT" + std::to_string(i)).c_str());
  }
  void Port(int n, const std::string& target) {
    setenv(("PELLMAR_LPT" + std::to_string(n)).c_str(), target.c_str(), 1);
  }
};

TEST_F(PrintTest, ThreeTaggedFilesGetTheSetupStringOnceAndAFormFeedEach) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("A.TXT", "alpha\n");
  MakeFile("B.TXT", "beta\n");
  MakeFile("C.TXT", "gamma\n");
  MakeFile("D.TXT", "delta\n");
  Port(2, Host("printer.out").string());
  // Tag A, B and C; print to LPT2 with the setup string "@E".
  Keys("<ins><ins><ins><s-f7>@E<enter>2");
  Run();
  EXPECT_EQ(Read("printer.out"), "@Ealpha\n\fbeta\n\fgamma\n\f");
  EXPECT_EQ(panels::TaggedCount(s->ActiveP()), 0);
  EXPECT_EQ(s->settings.PrinterSetup, "@E");
  EXPECT_EQ(FileSettings().PrinterSetup, "@E");
}

TEST_F(PrintTest, ADirectoryWithNothingTaggedIsRefusedWithTheLowBeep) {
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeDir("SUB");
  Port(1, Host("printer.out").string());
  Keys("<s-f7><enter>");
  Run();
  EXPECT_TRUE(Sounded(platform::Sound::ErrorBuzz));
  EXPECT_FALSE(console.Asked(" Setup string "));
  EXPECT_FALSE(fs::exists(Host("printer.out")));
}

TEST_F(PrintTest, PortsThatFailAreToldAndTheFilesStayTagged) {
  MakeFile("A.TXT", "alpha\n");
  struct Case {
    std::string target, message;
    bool untagged;
  } cases[] = {
      {Host("missing/printer.out").string(),
       "Unable to print to LPT1; its file's directory does not exist", false},
      {"|cat >/dev/null; exit 3", "Unable to print to LPT1; the printer command failed", true},
      {"", "Unable to print to LPT1; no printer there or no write rights", false},
  };
  for (const Case& c : cases) {
    WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
    if (c.target.empty()) {
      Port(1, "");
    } else {
      Port(1, c.target);
    }
    console.shots.clear();
    Keys("<ins><s-f7><enter>1<enter>");
    Run();
    EXPECT_TRUE(console.Asked(c.message)) << c.target;
    // A command that failed had taken the bytes: its file counts as printed.
    EXPECT_EQ(panels::TaggedCount(s->ActiveP()), c.untagged ? 0 : 1) << c.target;
    s.reset();
  }
}

TEST(PrintPort, APrinterFileInAReadOnlyDirectoryCannotBeOpened) {
  // As an ordinary user (root writes into read-only directories): the open of the port
  // fails with "access denied", which the print command tells as such.
  std::string result = dostest::AsOrdinaryUser([]() -> std::string {
    char pattern[] = "/tmp/pellmar-lpt-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "skip: no temporary directory";
    fs::path root = pattern;
    fs::create_directories(root / "ro");
    chmod((root / "ro").c_str(), 0555);
    setenv("PELLMAR_LPT3", (root / "ro" / "printer.out").c_str(), 1);
    platform::Dos dos("C:" + root.string());
    int h = -1;
    int err = dos.Open("LPT3", platform::OpenWrite, h);
    if (h >= 0) (void)dos.Close(h);  // the result says what came of it
    unsetenv("PELLMAR_LPT3");
    chmod((root / "ro").c_str(), 0755);
    fs::remove_all(root);
    return "open=" + std::to_string(err);
  });
  if (result.rfind("skip:", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "open=5");
}

TEST_F(PrintTest, APrinterFileInAReadOnlyDirectoryIsTold) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes into read-only directories (PrintPort covers it)";
  WriteConfig([](config::Settings& st) { st.StatusPanelShown = false; });
  MakeFile("A.TXT", "alpha\n");
  MakeDir("RO");
  fs::permissions(Host("RO"), fs::perms::owner_read | fs::perms::owner_exec);
  Port(1, Host("RO/printer.out").string());
  Keys("<end><s-f7><enter>1<enter>");  // the directory RO comes first
  Run();
  EXPECT_TRUE(console.Asked("Unable to print to LPT1; no printer there or no write rights"));
  fs::permissions(Host("RO"), fs::perms::owner_all);
}

}  // namespace
}  // namespace pellmar::testing
