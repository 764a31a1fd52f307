// The command history and the defined commands on real files: the history file's load and
// save (line ends kept, damaged and huge files), adding entries, and the two pick lists
// driven by scripted keys through the command line.
#include "lists/history.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/keys.hpp"
#include "ui/line_input.hpp"
#include "ui/screen_fixture.hpp"

namespace pellmar::testing {
namespace {

namespace k = key;

class HistoryTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    s->prog.UserFileStem = "C:\\PELLMAR";
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir.Root() / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir.Root() / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> v;
    for (int i = 1; i <= lists::HistoryCount(*s); ++i) v.push_back(lists::HistoryEntry(*s, i));
    return v;
  }
  // The command line read once, as the panels read it.
  ui::LineInputResult CommandLine(std::string& text) {
    return ui::LineInput(*s, 17, 4, text,
                         {.mode = ui::FieldMode::CommandLine, .width = 76, .maxLength = 127});
  }
};

TEST_F(HistoryTest, AddKeepsOneOfARepeatAndDropsTheOldestOfTwentyFive) {
  for (const char* c : {"dir", "DIR", "ls", "dir"}) lists::AddToHistory(*s, c);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dir", "ls", "dir"}));
  lists::ClearHistory(*s);
  for (int i = 1; i <= 25; ++i) lists::AddToHistory(*s, "cmd" + std::to_string(i));
  ASSERT_EQ(lists::HistoryCount(*s), 24);
  EXPECT_EQ(lists::HistoryEntry(*s, 1), "cmd2");
  EXPECT_EQ(lists::HistoryEntry(*s, 24), "cmd25");
  lists::AddToHistory(*s, std::string(200, 'x'));
  EXPECT_EQ(lists::HistoryEntry(*s, 24).size(), 127u);
}

TEST_F(HistoryTest, FileRoundTripKeepsTheLineEnds) {
  lists::AddToHistory(*s, "one");
  lists::AddToHistory(*s, "two");
  ASSERT_EQ(lists::LoadSaveHistory(*s, true), 0);
  std::string lf = Read("pellmar.his");
  EXPECT_EQ(lf, "one\ntwo\n" + std::string(22, '\n'));  // a new file gets LF

  Write("pellmar.his", "a\r\nb\r\n");
  ASSERT_EQ(lists::LoadSaveHistory(*s, false), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(lists::LoadSaveHistory(*s, true), 0);
  std::string crlf = "a\r\nb\r\n";
  for (int i = 0; i < 22; ++i) crlf += "\r\n";
  EXPECT_EQ(Read("pellmar.his"), crlf);

  // A command holding a line end (a quoted host name with one) would become two entries
  // and shift the rest: it is kept for this run only, as an empty line of the file.
  lists::ClearHistory(*s);
  lists::AddToHistory(*s, "one");
  lists::AddToHistory(*s, "cat 'odd\nname'");
  lists::AddToHistory(*s, "three");
  ASSERT_EQ(lists::LoadSaveHistory(*s, true), 0);
  std::string kept = "one\r\n\r\nthree\r\n";
  for (int i = 0; i < 21; ++i) kept += "\r\n";
  EXPECT_EQ(Read("pellmar.his"), kept);
  EXPECT_EQ(lists::HistoryEntry(*s, 2), "cat 'odd\nname'");
}

TEST_F(HistoryTest, DamagedHugeAndMissingFiles) {
  lists::AddToHistory(*s, "kept");
  EXPECT_NE(lists::LoadSaveHistory(*s, false), 0);  // no file: the history stays
  EXPECT_EQ(Entries(), (std::vector<std::string>{"kept"}));

  // Thirty lines: the first 24 count; empty lines and a damaged line close up; a line of
  // 10,000 characters is cut to 127 and the rest of it is not a line of its own.
  std::string text =
      "first\n\n" + std::string(10000, 'y') + "\n" + std::string("with\0nul\n", 9) + "second\n";
  for (int i = 0; i < 26; ++i) text += "l" + std::to_string(i) + "\n";
  Write("pellmar.his", text);
  ASSERT_EQ(lists::LoadSaveHistory(*s, false), 0);
  std::vector<std::string> e = Entries();
  ASSERT_EQ(e.size(), 22u);  // 24 lines of which two are empty
  EXPECT_EQ(e[0], "first");
  EXPECT_EQ(e[1], std::string(127, 'y'));
  EXPECT_EQ(e[2], "second");
  EXPECT_EQ(e[21], "l18");

  // A file far larger than any history is read only as far as it matters.
  Write("pellmar.his", std::string(8 << 20, 'z'));
  ASSERT_EQ(lists::LoadSaveHistory(*s, false), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{std::string(127, 'z')}));
}

TEST_F(HistoryTest, SaveFailsWithoutTouchingAReadOnlyFile) {
  Write("pellmar.his", "old\n");
  ASSERT_EQ(s->dos.SetAttr("C:\\PELLMAR.HIS", platform::AttrReadOnly), 0);
  lists::AddToHistory(*s, "new");
  EXPECT_NE(lists::LoadSaveHistory(*s, true), 0);
  EXPECT_EQ(Read("pellmar.his"), "old\n");
}

TEST_F(HistoryTest, HistoryMenuRunsTheWholeChosenEntry) {
  std::string longOne = "echo " + std::string(100, 'L');
  for (std::string c : {std::string("first"), longOne, std::string("third")})
    lists::AddToHistory(*s, c);
  // The menu opens on the newest entry; Up goes to the long one, whose whole text runs.
  console.PushKeys("`<up><enter>");
  std::string text;
  ui::LineInputResult r = CommandLine(text);
  EXPECT_EQ(r.endKey, k::Enter);
  EXPECT_EQ(text, longOne);
  console.PushKeys("<a-f8>a");
  text.clear();
  CommandLine(text);
  EXPECT_EQ(text, "first");
  // Esc leaves the menu and the line goes on.
  console.PushKeys("<a-f8><esc>x<enter>");
  text.clear();
  CommandLine(text);
  EXPECT_EQ(text, "x");

  lists::ClearHistory(*s);
  console.ClearSounds();
  EXPECT_FALSE(lists::HistoryMenu(*s, text));  // empty: a click, no menu
  EXPECT_FALSE(console.Sounds().empty());
}

TEST_F(HistoryTest, DefinedCommandsMenu) {
  std::string file = "  dir /w ; wide listing  \n\n   \nls -l\n";
  for (int i = 3; i <= 20; ++i) file += "echo " + std::to_string(i) + "\n";
  Write("pellmar.cmd", file);
  console.PushKeys("~a");
  std::string text;
  EXPECT_EQ(CommandLine(text).endKey, k::Enter);
  EXPECT_EQ(text, "dir /w");  // only what comes before the ";"
  // Items from 17 on have no letter: reached with the cursor.
  console.PushKeys("~<end><enter>");
  text.clear();
  CommandLine(text);
  EXPECT_EQ(text, "echo 20");
  // F4 and a missing file lead to the editor (Ctrl+Y); Esc ends with the "~".
  console.PushKeys("~<f4>");
  text.clear();
  EXPECT_EQ(CommandLine(text).endKey, k::CtrlY);
  console.PushKeys("~<esc>");
  EXPECT_EQ(CommandLine(text).endKey, '~');
  std::filesystem::remove(dir.Root() / "pellmar.cmd");
  console.PushKeys("~");
  EXPECT_EQ(CommandLine(text).endKey, k::CtrlY);
}

TEST(DefinedCommandsText, LongAndDamagedLines) {
  std::string bytes = std::string(10000, 'c') + "\r\nok\r\n" + std::string("a\0b\n", 4);
  for (int i = 0; i < 1200; ++i) bytes += "x\n";
  std::vector<std::string> items = lists::ParseDefinedCommands(bytes);
  ASSERT_EQ(items.size(), 999u);  // 1000 lines read, the damaged one skipped
  EXPECT_EQ(items[0], std::string(80, 'c'));
  EXPECT_EQ(items[1], "ok");
  EXPECT_EQ(lists::DefinedCommandOf("  copy a b ; c ; d"), "copy a b");
}

}  // namespace
}  // namespace pellmar::testing
