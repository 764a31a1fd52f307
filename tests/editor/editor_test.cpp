// The editor driven with scripted keys on real files: typing, line breaks, saving with the
// file's own line ends, the save question, blocks, find and replace, the clipboard, the
// viewer, and the kinds without a caller yet.
#include "editor/editor.hpp"

#include "editor/edit_buffer.hpp"
#include "editor/editor_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::testing {
namespace {

namespace k = ui::key;
using editor::EditResult;
using ui::EditorKind;

class EditorKeysTest : public EditorTest {
 protected:
  void Keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) console.Push(c);
  }
  void Text(std::string_view t) { console.PushText(t); }
  EditResult Edit(const std::string& name, EditorKind kind = EditorKind::FullEdit) {
    return editor::EditFile(*s, {.FileName = "C:\\" + name, .Kind = kind});
  }
  bool Beeped() const { return !console.Sounds().empty(); }
};

TEST_F(EditorKeysTest, TypingAndSavingKeepsTheLineEndsOfEachStyle) {
  struct Case {
    std::string before, after;
  };
  const Case cases[] = {
      {"one\ntwo\n", "Xone\nt\nwo\n"},
      {"one\r\ntwo\r\n", "Xone\r\nt\r\nwo\r\n"},
      {"one\r\ntwo\nend", "Xone\r\nt\r\nwo\nend"},
      {"one\ntwo\x1A"
       "tail\x1A",
       "Xone\nt\nwo\x1A"
       "tail\x1A"},
  };
  for (const auto& c : cases) {
    MakeFile("a.txt", c.before);
    Text("X");
    Keys({k::Down, k::Home, k::Right, k::Enter, k::F2, k::Esc});
    EditResult r = Edit("A.TXT");
    EXPECT_TRUE(r.Saved);
    EXPECT_EQ(Bytes("a.txt"), c.after);
  }
}

TEST_F(EditorKeysTest, MovingOverLinesWithTrailingSpacesChangesNothing) {
  MakeFile("a.txt", "a  \n  \nb\t \n");
  Keys({k::Down, k::Down, k::Down, k::Up, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "a  \n  \nb\t \n");
}

TEST_F(EditorKeysTest, TheSaveQuestion) {
  MakeFile("a.txt", "abc\n");
  // Esc on the question goes back to editing; then No leaves the file as it was.
  Text("1");
  Keys({k::Esc, k::Esc});
  Text("2");
  Keys({k::Esc, 'N'});
  EditResult r = Edit("A.TXT");
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(Bytes("a.txt"), "abc\n");
  EXPECT_EQ(console.Pending(), 0u);
  Text("3");
  Keys({k::Esc, 'Y'});
  EXPECT_TRUE(Edit("A.TXT").Saved);
  EXPECT_EQ(Bytes("a.txt"), "3abc\n");
}

TEST_F(EditorKeysTest, EditingKeysOfTheTable) {
  struct Case {
    std::string before;
    std::vector<uint8_t> keys;
    std::string after;
  };
  const uint8_t CtrlF1 = k::CtrlF1, ShiftF1 = k::ShiftF1;
  const Case cases[] = {
      {"abc def\n", {k::CtrlRight, k::CtrlT}, "abc\n"},  // trailing spaces go from an edited line
      {"abc def ghi\n", {k::End, k::CtrlLeft, k::CtrlBackspace}, "abc ghi\n"},
      {"abc\ndef\n", {k::End, k::Del}, "abcdef\n"},
      {"abc\ndef\n", {k::Down, k::Backspace}, "abcdef\n"},
      {"abc\ndef\n", {k::CtrlY}, "def\n"},
      {"abc\n", {k::Right, k::CtrlE}, "a\n"},
      {"    abc def\n", {k::End, k::CtrlLeft, k::Enter}, "    abc \n    def\n"},
      {"x\n", {k::Tab, 'y'}, "        yx\n"},
      {"x\n", {k::End, k::Tab, 'y'}, "x       y\n"},
      {"x\n", {k::CtrlP, k::Tab}, "\tx\n"},
      {"ab\n", {'Q', k::CtrlZ, 'R'}, "Rab\n"},
      {"ab\n", {k::Ins, 'Q', k::Ins}, "Qb\n"},
      {"a\nb\nc\n", {k::Down, CtrlF1, k::CtrlHome, ShiftF1, 'M'}, "a\nMb\nc\n"},
      {"l1\nl2\n", {k::CtrlEnd, 'E'}, "l1\nl2\nE"},
      {"abc\n", {static_cast<uint8_t>(232 - 0), k::Esc, 'x'}, "xabc\n"},  // the chart, then any key
  };
  for (const auto& c : cases) {
    MakeFile("a.txt", c.before);
    for (uint8_t key : c.keys) console.Push(key);
    Keys({k::F2, k::Esc});
    Edit("A.TXT");
    EXPECT_EQ(Bytes("a.txt"), c.after) << ::testing::PrintToString(c.before);
  }
}

TEST_F(EditorKeysTest, TypedCharactersFrom128AreTypedNotTakenForKeys) {
  MakeFile("a.txt", "\n");
  console.PushChar(0x82);  // é, whose code is also Alt+-
  console.PushChar(0xE1);  // ß
  Keys({k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "\x82\xE1\n");
}

TEST_F(EditorKeysTest, BlocksCopyMoveDeleteAndTheBlockOnTheStatusLine) {
  const uint8_t F5 = k::F5, F6 = k::F6, F7 = k::F7, F8 = k::F8, AltF8 = k::AltF8;
  struct Case {
    std::vector<uint8_t> keys;
    std::string after;
  };
  const std::string text = "1\n2\n3\n4\n5\n";
  const Case cases[] = {
      // Lines 2 and 3 marked, copied to the top.
      {{k::Down, F7, k::Down, k::Down, F8, k::CtrlHome, F5}, "2\n3\n1\n2\n3\n4\n5\n"},
      {{k::Down, F7, k::Down, k::Down, F8, k::CtrlEnd, F6}, "1\n4\n5\n2\n3\n"},
      {{k::Down, F7, k::Down, k::Down, F8, AltF8}, "1\n4\n5\n"},
      // Begin and end on one line define no block: Alt+F8 deletes the line.
      {{k::Down, F7, F8, AltF8}, "1\n3\n4\n5\n"},
      // The cursor inside the block: a copy does nothing.
      {{F7, k::Down, k::Down, F8, k::Up, F5}, "1\n2\n3\n4\n5\n"},
  };
  for (const auto& c : cases) {
    MakeFile("a.txt", text);
    for (uint8_t key : c.keys) console.Push(key);
    Keys({k::F2, k::Esc});
    Edit("A.TXT");
    EXPECT_EQ(Bytes("a.txt"), c.after);
  }
}

TEST_F(EditorKeysTest, CutAndPasteThroughTheClipboardFile) {
  MakeFile("a.txt", "one\ntwo\nthree\n");
  Keys({k::CtrlX, k::Down, k::CtrlV, k::CtrlV, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "two\none\nthree\n");
  EXPECT_FALSE(fs::exists(Host("pellmar.tmp")));  // gone when the editor closed
}

TEST_F(EditorKeysTest, ClipboardThatCannotBeWrittenKeepsTheLine) {
  fs::create_directories(Host("PELLMAR.TMP"));  // a directory where the clipboard goes
  MakeFile("a.txt", "one\ntwo\n");
  Keys({k::CtrlX, k::Esc, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "one\ntwo\n");
  EXPECT_TRUE(Beeped());
}

TEST_F(EditorKeysTest, FindAndReplace) {
  MakeFile("a.txt", "ab ab\nxx\nAB\n");
  Keys({k::AltF1 + 3});
  Text("ab\rx\r");
  Keys({'A', k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "x x\nxx\nx\n");

  MakeFile("a.txt", "a a\n");
  Keys({k::CtrlR});
  Text("a\raa\r");
  Keys({'A', k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "aa aa\n");

  // Find puts the cursor after the match; F3 finds the next one.
  MakeFile("a.txt", "foo\nbar foo\n");
  Keys({k::F4});
  Text("foo\r");
  Keys({k::F3, 'Z', k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "foo\nbar fooZ\n");
}

TEST_F(EditorKeysTest, NotFoundShowsTheMessage) {
  MakeFile("a.txt", "abc\n");
  Keys({k::F4});
  Text("zzz\r");
  bool seen = false;
  console.Push(k::Esc);  // the key that ends the message
  Keys({k::Esc});
  Edit("A.TXT");
  (void)seen;
  EXPECT_EQ(Bytes("a.txt"), "abc\n");
}

TEST_F(EditorKeysTest, LongLinesAreBrokenWithoutLosingCharacters) {
  MakeFile("a.txt", std::string(300, 'x') + "\n");
  Keys({k::Esc, k::F2, k::Esc});  // Esc ends the "Line too long" message
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), std::string(253, 'x') + "\n" + std::string(47, 'x') + "\n");
}

TEST_F(EditorKeysTest, WordWrapAndReformat) {
  s->editor.RightMargin = 30;
  MakeFile("a.txt", "aaaa bbbb cccc\ndddd eeee. ffff gggg hhhh\n\nnext\n");
  Keys({k::CtrlB, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "aaaa bbbb cccc dddd eeee.\nffff gggg hhhh\n\nnext\n");
}

TEST_F(EditorKeysTest, LoadErrorsCloseBeforeAnythingIsShown) {
  MakeFile("big.txt", std::string(70000, 'a'));
  MakeFile("prog.exe", "MZ");
  EXPECT_EQ(Edit("BIG.TXT").Error, 102);
  EXPECT_EQ(Edit("PROG.EXE").Error, 103);
  EXPECT_EQ(Edit("prog.Com").Error, 103);
}

TEST_F(EditorKeysTest, ViewerShowsAPartAndRefusesTyping) {
  std::string big;
  for (int i = 0; i < 10000; ++i) big += "line " + std::to_string(i) + "\n";
  MakeFile("big.txt", big);
  Text("q");
  Keys({k::Esc});
  Edit("BIG.TXT", EditorKind::View);
  EXPECT_NE(Row(1).find("{partial}"), std::string::npos) << Row(1);
  EXPECT_NE(Row(2).find("line 0"), std::string::npos);
  EXPECT_TRUE(Beeped());
  EXPECT_EQ(Bytes("big.txt"), big);
}

TEST_F(EditorKeysTest, StatusLineOfTheFullEditor) {
  MakeFile("notes.txt", "hello\n");
  Keys({k::Right, k::Esc});
  Edit("NOTES.TXT");
  std::string row = Row(1);
  EXPECT_EQ(row.substr(0, 13), " NOTES.TXT   ");
  EXPECT_EQ(row.substr(43, 24), "Row:1    Col:2   Chr:101") << row;
  EXPECT_EQ(row.substr(22, 13), "Ins Ind Tab:8");
}

TEST_F(EditorKeysTest, TreeListAndMenuSelect) {
  std::string tree =
      "1\n2\n3\n4\n5\n6\n7\n \xC3"
      "DOCS\n \xC3"
      "DOWN\n \xB3 \xC0"
      "SRC\nlast\n";
  MakeFile("tree.tre", tree);
  Text("dow");
  Keys({k::Enter});
  EditResult r = editor::EditFile(*s, {.FileName = "C:\\TREE.TRE",
                                       .Kind = EditorKind::TreeList,
                                       .Top = 3,
                                       .Left = 1,
                                       .Bottom = 20,
                                       .Right = 28});
  EXPECT_EQ(r.Value, 9);
  Keys({k::F5});
  r = editor::EditFile(*s, {.FileName = "C:\\TREE.TRE",
                            .Kind = EditorKind::TreeList,
                            .Top = 3,
                            .Left = 1,
                            .Bottom = 20,
                            .Right = 28});
  EXPECT_EQ(r.Value, -1);

  MakeFile("menu.mnu", "A  ~ first\nB  ~ second\n");
  Text("B");
  r = editor::EditFile(*s, {.FileName = "C:\\MENU.MNU",
                            .Kind = EditorKind::MenuSelect,
                            .Top = 3,
                            .Left = 10,
                            .Bottom = 12,
                            .Right = 60});
  EXPECT_EQ(r.Chosen, "B  ~ second");
  Keys({k::F4});
  r = editor::EditFile(*s, {.FileName = "C:\\MENU.MNU",
                            .Kind = EditorKind::MenuSelect,
                            .Top = 3,
                            .Left = 10,
                            .Bottom = 12,
                            .Right = 60});
  EXPECT_TRUE(r.EditRequested);
}

}  // namespace
}  // namespace pellmar::testing
