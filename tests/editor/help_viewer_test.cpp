// The help viewer on a scripted console over a real temporary drive: the main pages and
// F1 between them, the window of a topic, every topic a dialog names, the quick help page
// without a help file, the read error of a damaged one, and F1 on the panels of the
// running program.
#include "editor/help_viewer.hpp"

#include <filesystem>
#include <fstream>

#include "core/startup.hpp"
#include "editor/help_file.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"
#include "ui/screen_fixture.hpp"

namespace pellmar::editor {
namespace {

namespace fs = std::filesystem;
using platform::Sound;

class HelpViewerTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    s->prog.ProgramDirectory = "C:\\";
    s->prog.BaseName = "PELLMAR";
  }
  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }
  void InstallShippedFile() { fs::copy_file(PELLMAR_HELP_FILE, dir.Root() / "PELLMAR.HLP"); }
  void InstallTopics(const std::vector<HelpTopic>& topics) {
    std::string bytes, why;
    ASSERT_TRUE(BuildHelpFile(topics, bytes, why)) << why;
    InstallBytes(bytes);
  }
  void InstallBytes(const std::string& bytes) {
    std::ofstream(dir.Root() / (s->prog.BaseName + ".HLP"), std::ios::binary) << bytes;
  }
  int Count(Sound sound) const {
    int n = 0;
    for (Sound x : console.Sounds()) n += x == sound;
    return n;
  }
};

TEST_F(HelpViewerTest, F1SwitchesTheMainPagesAndTheLastOneIsKept) {
  InstallShippedFile();
  FillPattern();
  auto before = s->video.Cells;
  Keys("<f1><f1><esc>");
  ShowHelp(*s, ui::Help::Main);
  ASSERT_EQ(console.shots.size(), 3u);
  int top = ShotFindRow(0, " PELLMAR panel keys (1 of 2)");
  ASSERT_GT(top, 0) << ShotRow(0, 1);
  EXPECT_GT(ShotFindRow(1, " PELLMAR panel keys (2 of 2)"), 0);
  EXPECT_GT(ShotFindRow(2, " PELLMAR panel keys (1 of 2)"), 0);
  // "F1" "More" on the bottom edge, two columns into the window.
  EXPECT_GT(ShotFindRow(0, "F1More"), top);
  EXPECT_EQ(s->help.HelpPage, 1);
  EXPECT_TRUE(s->video.Cells == before);  // the screen is as it was

  // Any other key closes; the next call opens the page shown last, also as the setup's
  // topic.
  console.shots.clear();
  Keys("<f1><esc>");
  ShowHelp(*s, ui::Help::Main);
  EXPECT_EQ(s->help.HelpPage, 2);
  console.shots.clear();
  Keys("x");
  ShowHelp(*s, ui::Help::Setup);
  ASSERT_EQ(console.shots.size(), 1u);
  EXPECT_GT(ShotFindRow(0, " PELLMAR panel keys (2 of 2)"), 0);
  EXPECT_EQ(s->help.HelpPage, 2);
}

// Width 20 and height 2: columns (80 - 20) div 2 - 2 = 28 to 53, rows (25 - 3) div 2 + 1
// = 12 to 14; the title with its base name between single blanks, the line at column 31.
TEST_F(HelpViewerTest, ATopicWindowHasItsPlaceTitleAndColours) {
  s->prog.BaseName = "FM";
  InstallTopics({{.Number = 7,
                  .Title = "About %%",
                  .Width = 20,
                  .Lines = {"\x01"
                            "F2\x01 saves %%"}}});
  Keys("<esc>");
  ShowHelp(*s, ui::Help::MenuEdit);
  ASSERT_EQ(console.shots.size(), 1u);
  EXPECT_EQ(ShotText(0, 12, 28, 26), std::string(" \xDA") + std::string(6, '\xC4') + " About FM " +
                                         std::string(6, '\xC4') + "\xBF ");
  EXPECT_EQ(ShotText(0, 13, 31, 11), "F2 saves FM");
  EXPECT_EQ(ShotText(0, 14, 29, 1), "\xC0");
  EXPECT_EQ(ShotText(0, 15, 28, 2), "  ");  // no "More" and nothing below: a height of 2
  EXPECT_EQ(ShotAttr(0, 13, 31), SlotAttr(ui::Slot::Help1));  // the highlight
  EXPECT_EQ(ShotAttr(0, 13, 34), SlotAttr(ui::Slot::Help0));  // normal text
  EXPECT_EQ(ShotAttr(0, 12, 29), SlotAttr(ui::Slot::Help0));  // top edge
  EXPECT_EQ(ShotAttr(0, 13, 52), SlotAttr(ui::Slot::Help2));  // right edge and fill
  EXPECT_EQ(ShotAttr(0, 13, 45), SlotAttr(ui::Slot::Help2));
  EXPECT_EQ(ShotFindRow(0, "More"), 0);
}

// Every topic the program's dialogs pass opens a page whose whole title stands on the
// frame of its window.
TEST_F(HelpViewerTest, EveryTopicOpensWithItsWholeTitle) {
  InstallShippedFile();
  std::string bytes;
  {
    std::ifstream in(PELLMAR_HELP_FILE, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  HelpRecordReader read = HelpBytesReader(bytes);
  for (int n = 3; n <= 75; ++n) {
    HelpTopic t;
    ASSERT_EQ(ReadHelpTopic(read, n, t), HelpReadResult::Ok) << n;
    console.shots.clear();
    Keys("<esc>");
    ShowHelp(*s, static_cast<ui::Help>(n));
    ASSERT_EQ(console.shots.size(), 1u) << n;
    std::string title = " " + ExpandBaseName(t.Title, "PELLMAR", true) + " ";
    int row = ShotFindRow(0, title);
    EXPECT_GT(row, 0) << "topic " << n << ": " << title;
    std::string last;
    for (char c : ExpandBaseName(t.Lines.back(), "PELLMAR", false))
      if (c < 1 || c > 3) last += c;
    EXPECT_GT(ShotFindRow(0, last), row) << n << ": " << last;
  }
}

TEST_F(HelpViewerTest, WithoutAHelpFileTheQuickHelpShows) {
  struct Case {
    const char* base;
    const char* first;
  };
  // A short base name gives the words as they are; a long one would run past the frame.
  const Case cases[] = {
      {"FM", "  For context-sensitive help support, copy FM.HLP into FM.EXE's directory  "},
      {"PELLMAR", "  For context-sensitive help support, copy PELLMAR.HLP beside the program  "},
  };
  for (const Case& c : cases) {
    s->prog.BaseName = c.base;
    console.shots.clear();
    console.ClearSounds();
    FillPattern();
    auto before = s->video.Cells;
    Keys("q");
    ShowHelp(*s, ui::Help::CopyTarget);
    ASSERT_EQ(console.shots.size(), 1u);
    std::string title =
        std::string(" Internal Quick Help (unable to read C:\\") + c.base + ".HLP) ";
    EXPECT_NE(ShotRow(0, 3).find(title), std::string::npos) << ShotRow(0, 3);
    EXPECT_EQ(ShotText(0, 4, 3, static_cast<int>(std::string(c.first).size())), c.first);
    EXPECT_EQ(ShotAttr(0, 4, 3), SlotAttr(ui::Slot::MenuBar));  // the second highlight
    EXPECT_EQ(ShotText(0, 9, 3, 30), "     \x11\xC4\xD9Run DOS command ^M    ");
    EXPECT_EQ(ShotAttr(0, 9, 8), SlotAttr(ui::Slot::HotLetter));
    EXPECT_EQ(ShotAttr(0, 9, 11), SlotAttr(ui::Slot::DialogFill));
    EXPECT_NE(ShotRow(0, 20).find("DOS command history..  ?Last Find Files(s) list.."),
              std::string::npos);
    EXPECT_EQ(ShotAttr(0, 3, 2), SlotAttr(ui::Slot::DialogFrame));
    EXPECT_TRUE(console.Sounds().empty());  // no error: the quick help is the answer
    EXPECT_TRUE(s->video.Cells == before);
  }
}

TEST_F(HelpViewerTest, ALongProgramPathIsShortenedInTheQuickHelpTitle) {
  s->prog.ProgramDirectory = "C:\\USR\\LOCAL\\SHARE\\APPLICATIONS\\PELLMAR\\BIN\\";
  Keys("q");
  ShowHelp(*s, ui::Help::Main);
  ASSERT_EQ(console.shots.size(), 1u);
  std::string top = ShotRow(0, 3);
  EXPECT_NE(top.find(" Internal Quick Help (unable to read C:\\.."), std::string::npos) << top;
  EXPECT_NE(top.find("\\BIN\\PELLMAR.HLP) "), std::string::npos) << top;
}

// A damaged file gives "Unable to read help file" and its path in the error box, with the
// error sound, and no help window.
TEST_F(HelpViewerTest, ADamagedFileGivesTheReadError) {
  HelpTopic t{.Number = 41, .Title = "Copy", .Width = 30, .Lines = {"a", "b"}};
  std::string good, why;
  ASSERT_TRUE(BuildHelpFile({t}, good, why));
  std::string length200 = good;
  length200[5 * HelpRecordSize] = static_cast<char>(200);
  const std::string files[] = {good.substr(0, good.size() - 30), length200, good.substr(0, 100)};
  for (const std::string& bytes : files) {
    InstallBytes(bytes);
    console.shots.clear();
    console.ClearSounds();
    Keys("<esc>");
    ShowHelp(*s, ui::Help::CopyTarget);
    ASSERT_EQ(console.shots.size(), 1u);
    EXPECT_GT(ShotFindRow(0, "Unable to read help file C:\\PELLMAR.HLP"), 0);
    EXPECT_EQ(ShotFindRow(0, " Copy "), 0);
    EXPECT_EQ(Count(Sound::ErrorBuzz), 1);
  }
  // A topic the file does not hold reads as an error too.
  InstallBytes(good);
  console.shots.clear();
  Keys("<esc>");
  ShowHelp(*s, ui::Help::Tree);
  EXPECT_GT(ShotFindRow(0, "Unable to read help file"), 0);
  // None shows nothing and takes no key.
  console.shots.clear();
  ShowHelp(*s, ui::Help::None);
  EXPECT_TRUE(console.shots.empty());
}

// A topic taller than the screen shows what fits.
TEST_F(HelpViewerTest, ATopicTallerThanTheScreenIsCut) {
  HelpTopic t{
      .Number = 3, .Title = "Tall", .Width = 10, .Lines = std::vector<std::string>(40, "line")};
  std::string bytes, why;
  ASSERT_TRUE(BuildHelpFile({t}, bytes, why));
  InstallBytes(bytes);
  Keys("<esc>");
  ShowHelp(*s, static_cast<ui::Help>(3));
  ASSERT_EQ(console.shots.size(), 1u);
  EXPECT_NE(ShotRow(0, 1).find(" Tall "), std::string::npos);
  EXPECT_NE(ShotRow(0, 25).find("\xC0"), std::string::npos);
}

// A topic whose window would start on the top row, where the clock runs, starts one row
// lower when it still fits: the clock covers none of its frame.
TEST_F(HelpViewerTest, AWindowOnTheTopRowMakesWayForTheClock) {
  InstallTopics(
      {{.Number = 3, .Title = "High", .Width = 20, .Lines = std::vector<std::string>(22, "line")}});
  for (bool clock : {true, false}) {
    s->settings.ShowClock = clock;
    console.shots.clear();
    Keys("<esc>");
    ShowHelp(*s, static_cast<ui::Help>(3));
    ASSERT_EQ(console.shots.size(), 1u);
    // Height 23 on 25 rows: (25 - 23 - 1) div 2 + 1 = 1, with the clock row 2.
    const int top = clock ? 2 : 1;
    EXPECT_NE(ShotRow(0, top).find(" High "), std::string::npos) << ShotRow(0, top);
    EXPECT_NE(ShotRow(0, top + 23).find("\xC0"), std::string::npos);
    if (clock) EXPECT_EQ(ShotRow(0, 1).find("High"), std::string::npos);
  }
}

// F1 in the panels of the running program: the first main page, F1 again the second.
TEST_F(HelpViewerTest, F1OnThePanelsShowsTheMainPages) {
  InstallShippedFile();
  Keys("<f1><f1><esc>");
  core::StartUp(*s, {});
  ASSERT_GE(console.shots.size(), 3u);
  EXPECT_EQ(ShotFindRow(0, "panel keys"), 0);
  EXPECT_GT(ShotFindRow(1, " PELLMAR panel keys (1 of 2): the function keys "), 0);
  EXPECT_GT(ShotFindRow(1, "quit PELLMAR"), 0);
  EXPECT_GT(ShotFindRow(2, " PELLMAR panel keys (2 of 2): more keys, Linux "), 0);
  EXPECT_GT(ShotFindRow(2, "PELLMAR_DRIVES maps drive letters"), 0);
}

}  // namespace
}  // namespace pellmar::editor
