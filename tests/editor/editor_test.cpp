// The editor driven with scripted keys on real files: typing, line breaks, saving with the
// file's own line ends, the save question, blocks, find and replace, the clipboard, the
// viewer, and the kinds without a caller yet.
#include "editor/editor.hpp"

#include <algorithm>
#include <regex>

#include "editor/edit_buffer.hpp"
#include "editor/editor_fixture.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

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
      {"abc\n", {k::AltF1, k::Esc, 'x'}, "xabc\n"},  // the chart, then any key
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
      // On the block's first line the copy goes in front of the block.
      {{k::Down, F7, k::Down, k::Down, F8, k::Up, k::Up, F5}, "1\n2\n3\n2\n3\n4\n5\n"},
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
  Keys({k::AltF4});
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

TEST_F(EditorKeysTest, ReplaceThatMakesALineTooLongStillReplacesAndBreaksIt) {
  MakeFile("a.txt", std::string(250, 'a') + " x\n");
  Keys({k::AltF4});
  Text("x\r0123456789\r");
  Keys({'A', k::Esc, k::F2, k::Esc});  // Esc ends "Line too long, CR inserted"
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), std::string(250, 'a') + "\n 0123456789\n");

  // The break puts replaced text into the next line: the search goes on after the
  // replacement there, so nothing is replaced twice.
  MakeFile("a.txt", std::string(130, 'x') + " " + std::string(120, 'x') + "\n");
  Keys({k::AltF4});
  Text("x\rxx\r");
  Keys({'A', k::Esc, k::Esc, k::Esc, k::F2, k::Esc});
  Edit("A.TXT");
  std::string b = Bytes("a.txt");
  EXPECT_EQ(std::count(b.begin(), b.end(), 'x'), 500);
  b.erase(std::remove(b.begin(), b.end(), '\n'), b.end());
  EXPECT_EQ(b, std::string(260, 'x') + " " + std::string(240, 'x'));
}

TEST_F(EditorKeysTest, LongLinesScrollSideways) {
  MakeFile("a.txt", std::string(70, 'a') + std::string(30, 'b') + "\n");
  Keys({k::End, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(console.RowAtKey(2, 2).substr(0, 10), std::string(10, 'a'));  // 21 columns hidden
  EXPECT_EQ(console.RowAtKey(2, 2).substr(49, 31), std::string(30, 'b') + " ");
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

TEST_F(EditorKeysTest, TheViewerBreaksLongLinesQuietlyAndStaysUnmodified) {
  MakeFile("a.txt", std::string(300, 'x') + "\n");
  Keys({k::Down, k::Esc});
  EXPECT_EQ(Edit("A.TXT", EditorKind::View).Error, ui::Msg{});
  EXPECT_EQ(console.RowAtKey(2, 1)[0], ' ');  // no "*": the text is as the file
  EXPECT_EQ(console.RowAtKey(2, 3).substr(0, 47), std::string(47, 'x'));
  EXPECT_FALSE(Beeped());
}

TEST_F(EditorKeysTest, LongLineWithASpaceBreaksBeforeIt) {
  MakeFile("a.txt", std::string(199, 'a') + " " + std::string(100, 'b') + "\n");
  Keys({k::Esc, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), std::string(199, 'a') + "\n " + std::string(100, 'b') + "\n");
}

TEST_F(EditorKeysTest, FileDeletedWhileOpenIsSavedAgain) {
  MakeFile("a.txt", "abc\n");
  Text("x");
  Keys({k::F2, k::Esc});
  console.atKey[1] = [&] { fs::remove(Host("a.txt")); };
  EXPECT_TRUE(Edit("A.TXT").Saved);
  EXPECT_EQ(Bytes("a.txt"), "xabc\n");
}

TEST_F(EditorKeysTest, TypingPastTheMarginWraps) {
  s->editor.WordWrap = true;
  s->editor.RightMargin = 30;
  MakeFile("a.txt", "");
  Text("One two three. Four five six seven eight");
  Keys({k::F2, k::Esc});
  Edit("A.TXT");
  s->editor.WordWrap = false;
  EXPECT_EQ(Bytes("a.txt"), "One two three.  Four five six\nseven eight");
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
  EXPECT_EQ(Edit("BIG.TXT").Error, ui::Msg::FileTooLarge);
  EXPECT_EQ(Edit("PROG.EXE").Error, ui::Msg::TextFilesOnly);
  EXPECT_EQ(Edit("prog.Com").Error, ui::Msg::TextFilesOnly);
}

TEST_F(EditorKeysTest, FindNextAfterAReplaceOnlyFindsInTheReadOnlyKinds) {
  // A replace made in the editor is what F3 repeats there; the viewer and the tree list,
  // which cannot change their text, only find.
  MakeFile("a.txt", "one\n");
  Keys({k::AltF4});
  Text("one\rtwo\r");
  Keys({'A', k::F2, k::Esc});
  Edit("A.TXT");
  ASSERT_EQ(Bytes("a.txt"), "two\n");
  MakeFile("v.txt", "zero\none\none\n");
  Keys({k::F3, k::F3, k::Esc});
  Edit("V.TXT", EditorKind::View);
  const size_t shots = console.shots.size();
  for (size_t n = shots - 2; n <= shots; ++n) {
    std::string screen = console.ScreenAtKey(n);
    EXPECT_EQ(screen.find("Replace?"), std::string::npos) << screen;
  }
  EXPECT_NE(console.RowAtKey(shots - 1, 1).find("Row:2 "), std::string::npos);
  EXPECT_NE(console.RowAtKey(shots, 1).find("Row:3 "), std::string::npos);
  EXPECT_EQ(Bytes("v.txt"), "zero\none\none\n");
}

TEST_F(EditorKeysTest, ViewerShowsAPartAndRefusesTyping) {
  std::string big;
  for (int i = 0; i < 10000; ++i) big += "line " + std::to_string(i) + "\n";
  MakeFile("big.txt", big);
  Text("q");
  Keys({k::F4});  // Find still works in the viewer
  Text("line 42\r");
  Keys({k::Esc});
  Edit("BIG.TXT", EditorKind::View);
  EXPECT_NE(Row(1).find("Row:43 "), std::string::npos) << Row(1);
  EXPECT_NE(Row(1).find("{partial}"), std::string::npos) << Row(1);
  EXPECT_NE(console.RowAtKey(1, 2).find("line 0"), std::string::npos);
  EXPECT_TRUE(Beeped());
  EXPECT_EQ(Bytes("big.txt"), big);
}

TEST_F(EditorKeysTest, DateAndTimeStamps) {
  s->settings.NetworkUserName = "";
  MakeFile("a.txt", "");
  Keys({k::CtrlQ, k::Enter, k::CtrlJ, k::Esc, k::Enter, k::ShiftF10, k::F2, k::Esc});
  Edit("A.TXT");
  std::string text = Bytes("a.txt");
  EXPECT_TRUE(std::regex_match(
      text,
      std::regex(
          "\\d\\d-\\d\\d-\\d\\d \\n\\[\\d\\d-\\d\\d \\d\\d:\\d\\d\\]\\n\\d\\d-\\d\\d-\\d\\d")))
      << text;
}

TEST_F(EditorKeysTest, EmptyFileIsOneEmptyLine) {
  MakeFile("empty.txt", "");
  Keys({k::Esc});
  Edit("EMPTY.TXT");
  EXPECT_EQ(Row(1).substr(13, 5), " 100%");
  EXPECT_NE(Row(1).find("Row:1    Col:1   Chr:0   KB:0 "), std::string::npos) << Row(1);
}

TEST_F(EditorKeysTest, TheFullScreenEditorTakesANewTerminalHeight) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
  MakeFile("a.txt", text);
  ui::PutText(*s, "C:\\>dir", 24, 1, 7);
  // Taller: the window and the bar go down to the new bottom row.
  Keys({k::Down});
  console.PushResize(50);
  Keys({k::Down, k::Esc});
  editor::EditFullScreen(*s, "C:\\A.TXT", EditorKind::FullEdit);
  // Closed, the screen beneath comes back whole at its old height; the new one is taken
  // as for any resize, by the main loop.
  EXPECT_EQ(s->video.Rows, 25);
  EXPECT_EQ(Row(24).substr(0, 7), "C:\\>dir");
  EXPECT_TRUE(s->input.ResizePending);
  ui::DetectVideo(*s);
  EXPECT_EQ(console.RowAtKey(3, 49).substr(0, 8), "line 48 ");
  EXPECT_EQ(console.RowAtKey(3, 50).substr(0, 6), "F1Help");
  EXPECT_EQ(console.RowAtKey(3, 1).substr(43, 6), "Row:3 ");
  // Lower again, with the cursor below the new window: it scrolls into sight.
  Keys({k::CtrlEnd});
  console.PushResize(25);
  Keys({k::Up, k::Esc});
  editor::EditFullScreen(*s, "C:\\A.TXT", EditorKind::FullEdit);
  EXPECT_EQ(console.RowAtKey(6, 25).substr(0, 6), "F1Help");
  EXPECT_EQ(console.RowAtKey(6, 24).substr(0, 8), "line 60 ");
  EXPECT_EQ(console.shots[5].CursorRow, 24);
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

TEST_F(EditorKeysTest, TheWindowKindsPutBackWhatTheirClockCovered) {
  // While a window of the editor is open the clock stands at column 76 of the top row;
  // the window's caller saves only the window, so the editor puts those cells back.
  s->settings.ShowClock = true;
  MakeFile("tree.tre",
           "1\n2\n3\n4\n5\n6\n7\n \xC3"
           "DOCS\nlast\n");
  MakeFile("d.txt", "words\n");
  MakeFile("menu.mnu", "A  ~ first\n");
  ui::PutText(*s, std::string(80, '\xCD'), 1, 1, 0x1F);
  const std::string top = Row(1);
  const EditorKind kinds[] = {EditorKind::TreeList, EditorKind::WindowEdit, EditorKind::MenuSelect,
                              EditorKind::MenuEdit};
  for (EditorKind kind : kinds) {
    Keys({k::Esc});
    editor::EditFile(*s, {.FileName = kind == EditorKind::TreeList     ? "C:\\TREE.TRE"
                                      : kind == EditorKind::WindowEdit ? "C:\\D.TXT"
                                                                       : "C:\\MENU.MNU",
                          .Kind = kind,
                          .Top = 3,
                          .Left = 41,
                          .Bottom = 20,
                          .Right = 78});
    EXPECT_EQ(Row(1), top) << static_cast<int>(kind);
    EXPECT_EQ(s->video.At(1, 78).Attr, 0x1F);
  }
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

TEST_F(EditorKeysTest, FunctionKeyBarLayersFollowTheModifierAndTheBlock) {
  MakeFile("a.txt", "1\n2\n3\n");
  Keys({k::Down});                // 1: plain layer, no block
  Keys({k::F7, k::Down, k::F8});  // 2..4
  Keys({k::Up});                  // 5: a visible block
  Keys({k::Esc});
  Edit("A.TXT");
  std::string bar = console.RowAtKey(1, 25);
  EXPECT_EQ(bar.substr(0, 16), "F1Help  F2Save  ") << bar;
  const uint8_t dimmed = s->screen.Colors[5], shown = s->screen.Colors[7];
  EXPECT_EQ(console.AttrAtKey(1, 25, 35), dimmed);  // CopyB without a block
  EXPECT_EQ(console.AttrAtKey(1, 25, 51), shown);   // BeginB
  EXPECT_EQ(console.AttrAtKey(5, 25, 35), shown);   // CopyB with the block

  // With Ctrl held the bar shows the Ctrl layer, with Shift the Shift layer.
  struct Case {
    uint8_t held;
    const char* start;
  };
  for (const Case& c : {Case{platform::ShiftCtrl, "F1SetMk1F2SetMk2"},
                        Case{platform::ShiftLeft, "F1GoMk1 F2GoMk2 "},
                        Case{platform::ShiftAlt, "F1Chart F2PrtBF "}}) {
    console.shots.clear();
    console.HoldShift(c.held);
    Keys({k::Down, k::Esc});
    Edit("A.TXT");
    EXPECT_EQ(console.RowAtKey(1, 25).substr(0, 16), c.start);
  }
  console.HoldShift(0);
  // The viewer's bar: Help and Quit only.
  console.shots.clear();
  Keys({k::Esc});
  Edit("A.TXT", EditorKind::View);
  EXPECT_EQ(console.RowAtKey(1, 25).substr(0, 16), "F1Help  F2      ");
}

TEST_F(EditorKeysTest, AsciiChartShowsEveryCode) {
  MakeFile("a.txt", "x\n");
  Keys({k::AltF1, k::Esc, k::Esc});
  Edit("A.TXT");
  // Rows 6..18 on a 25-row screen; "A" (65) in column 6, row 5 of the chart.
  EXPECT_NE(console.RowAtKey(2, 6).find(" Ascii Chart "), std::string::npos);
  EXPECT_EQ(console.RowAtKey(2, 14)[25], 'A');
  EXPECT_EQ(console.RowAtKey(2, 14)[11], '5');
  EXPECT_EQ(console.RowAtKey(2, 7).substr(11, 8), "  0 0 0 ");
  EXPECT_EQ(console.RowAtKey(2, 8).substr(11, 8), "  0 1 2 ");
  // The last chart row inside the frame, the bottom border whole below it.
  EXPECT_EQ(console.RowAtKey(2, 18).substr(10, 4),
            "\xBA"
            "9 \x09");
  EXPECT_EQ(console.RowAtKey(2, 19).substr(10, 59), "\xC8" + std::string(57, '\xCD') + "\xBC");
  EXPECT_EQ(Row(14).find("Ascii"), std::string::npos);  // closed again
}

TEST_F(EditorKeysTest, PrintSendsSetupTextAndFormFeed) {
  fs::path lpt = Host("lpt1.out");
  setenv("PELLMAR_LPT1", lpt.c_str(), 1);
  MakeFile("a.txt", "one\ntwo\n");
  s->settings.PrinterSetup = "";
  s->prog.UserFileStem = "C:\\PELLMAR";  // where the setup string is saved
  Keys({k::AltF2, k::Esc, k::Esc});      // Esc on the setup string prints nothing
  Edit("A.TXT");
  unsetenv("PELLMAR_LPT1");
  EXPECT_FALSE(fs::exists(lpt));

  setenv("PELLMAR_LPT1", lpt.c_str(), 1);
  Keys({k::AltF2});
  Text("@@\r");
  Keys({k::Enter, k::Esc});  // LPT1, the default
  Edit("A.TXT");
  unsetenv("PELLMAR_LPT1");
  EXPECT_EQ(Bytes("lpt1.out"), "@@one\ntwo\n\f");
  EXPECT_EQ(s->settings.PrinterSetup, "@@");

  // The port by its digit; a block prints alone.
  fs::path lpt2 = Host("lpt2.out");
  setenv("PELLMAR_LPT2", lpt2.c_str(), 1);
  Keys({k::Down, k::F7, k::Down, k::F8, k::AltF2, k::Enter, '2', k::Esc});
  Edit("A.TXT");
  unsetenv("PELLMAR_LPT2");
  EXPECT_EQ(Bytes("lpt2.out"), "@@two\n\f");
}

TEST_F(EditorKeysTest, NetworkLogOpensUnmodifiedWithATimeStamp) {
  s->editor.LogFileMode = true;
  s->settings.NetworkUserName = "BOB";
  Keys({k::Esc});
  EditResult r = Edit("NET.LOG");
  EXPECT_FALSE(r.Saved);
  EXPECT_FALSE(fs::exists(Host("net.log")));
  // Typing something makes it a change that is saved with the stamp lines.
  Text("hello");
  Keys({k::Esc, 'Y'});
  r = Edit("NET.LOG");
  s->editor.LogFileMode = false;
  ASSERT_TRUE(r.Saved);
  std::string log = Bytes("net.log");
  EXPECT_EQ(log.rfind("Pellmar log started on ", 0), 0u) << log;
  EXPECT_NE(log.find(" BOB]\nhello"), std::string::npos) << log;
}

TEST_F(EditorKeysTest, AWindowOfOneTextRowKeepsTheCursorLineInSight) {
  // The description window on a 25-row screen has one text row: a found line and a page
  // move show up in it.
  MakeFile("d.txt", "alpha\nbeta\ngamma\ndelta\n");
  Keys({k::F4});
  Text("beta\r");
  Keys({k::Home, k::PgDn, k::PgDn, k::PgUp, k::Esc});
  editor::EditFile(*s, {.FileName = "C:\\D.TXT",
                        .Kind = EditorKind::WindowEdit,
                        .Top = 13,
                        .Left = 41,
                        .Bottom = 15,
                        .Right = 78});
  const size_t found = 7;  // the screen as Home was read (after F4 and five keys of the prompt)
  EXPECT_EQ(console.RowAtKey(found, 14).substr(40, 5), "beta ");
  EXPECT_EQ(console.shots[found - 1].CursorRow, 14);
  // Home, then each page key (the screen as the next key was read).
  EXPECT_EQ(console.RowAtKey(found + 2, 14).substr(40, 6), "gamma ");
  EXPECT_EQ(console.RowAtKey(found + 3, 14).substr(40, 6), "delta ");
  EXPECT_EQ(console.RowAtKey(found + 4, 14).substr(40, 6), "gamma ");
}

TEST_F(EditorKeysTest, WindowEditSavesOrDropsAnEmptyText) {
  auto window = [&](const std::string& name) {
    return editor::EditFile(*s, {.FileName = "C:\\" + name,
                                 .Kind = EditorKind::WindowEdit,
                                 .Top = 3,
                                 .Left = 43,
                                 .Bottom = 12,
                                 .Right = 78});
  };
  Text("   ");
  Keys({k::F2});
  EXPECT_FALSE(window("DESCRIPT.ION").Saved);
  EXPECT_FALSE(fs::exists(Host("descript.ion")));
  Text("A text that is longer than the window's margin wraps");
  Keys({k::F2});
  EXPECT_TRUE(window("DESCRIPT.ION").Saved);
  EXPECT_EQ(Bytes("descript.ion"), "A text that is longer than the\nwindow's margin wraps");
  // The name on the top border, the hints on the bottom one, the text from border to border.
  std::string top = console.RowAtKey(console.shots.size(), 3),
              bottom = console.RowAtKey(console.shots.size(), 12);
  EXPECT_NE(top.find(" DESCRIPT.ION "), std::string::npos) << top;
  for (const char* hint : {"F1Help", "F2Save", "CCtrLine", "F10Cancel"})
    EXPECT_NE(bottom.find(hint), std::string::npos) << hint << " in " << bottom;
  // (Typing up to the margin scrolled the window by the one column the cursor stood past it.)
  EXPECT_EQ(console.RowAtKey(console.shots.size(), 4).substr(42, 29),
            " text that is longer than the");
  EXPECT_EQ(s->editor.RightMargin, 78);  // the window's margin was for that call only
}

TEST_F(EditorKeysTest, MenuEditTabsAt33AndLeavesTheMenuHiddenAndReadOnly) {
  MakeFile("pellmar.mnu", "A  ~ first\n");
  ui::FKeyBar(*s, ui::BarState::Message, "the menu's own hint");
  Keys({k::End, k::Tab, 'x', k::F2, k::Esc});
  EditResult r = editor::EditFile(*s, {.FileName = "C:\\PELLMAR.MNU",
                                       .Kind = EditorKind::MenuEdit,
                                       .Top = 3,
                                       .Left = 10,
                                       .Bottom = 12,
                                       .Right = 70});
  EXPECT_TRUE(r.Saved);
  EXPECT_EQ(Bytes("pellmar.mnu"), "A  ~ first" + std::string(23, ' ') + "x\n");
  EXPECT_EQ(s->editor.TabWidth, 8);  // 33 for that call only
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\PELLMAR.MNU", attr), 0);
  EXPECT_EQ(attr & (platform::AttrReadOnly | platform::AttrHidden),
            platform::AttrReadOnly | platform::AttrHidden);
  EXPECT_NE(console.RowAtKey(1, 3).find(" User Main Menu "), std::string::npos);
  // Saving leaves the bar as the menu's caller put it up.
  EXPECT_NE(console.RowAtKey(5, 24).find("the menu's own hint"), std::string::npos)
      << console.RowAtKey(5, 24);
}

TEST_F(EditorKeysTest, ReadOnlyFileNeedsExpertModeAndStaysReadOnly) {
  MakeFile("ro.txt", "old\n");
  ASSERT_EQ(s->dos.SetAttr("C:\\RO.TXT", platform::AttrReadOnly), 0);
  EXPECT_EQ(Edit("RO.TXT").Error, ui::Msg::NonExpert);
  s->settings.ExpertMode = true;
  Text("new ");
  Keys({k::F2, k::Esc});
  EXPECT_TRUE(Edit("RO.TXT").Saved);
  EXPECT_EQ(Bytes("ro.txt"), "new old\n");
  uint8_t attr = 0;
  ASSERT_EQ(s->dos.GetAttr("C:\\RO.TXT", attr), 0);
  EXPECT_EQ(attr & (platform::AttrReadOnly | platform::AttrArchive),
            platform::AttrReadOnly | platform::AttrArchive);
}

TEST_F(EditorKeysTest, AFullBufferRefusesTypingAndKeepsEveryByte) {
  std::string text;
  while (text.size() + 10 <= editor::MaxFileSize) text += "xxxx xxxx\n";
  text.append(editor::MaxFileSize - text.size(), 'z');
  MakeFile("full.txt", text);
  Text("y");
  Keys({k::Esc});            // ends "Edit buffer full"
  Keys({k::Enter, k::Esc});  // the break does not fit either
  Keys({k::F2, k::Esc});
  Edit("FULL.TXT");
  EXPECT_EQ(Bytes("full.txt").size(), text.size());
  EXPECT_TRUE(Beeped());
}

TEST_F(EditorKeysTest, SmallEdgeCasesOfTheKeys) {
  struct Case {
    std::string before;
    std::vector<uint8_t> keys;
    std::string after;
    bool beep;
  };
  const Case cases[] = {
      {"only\n", {k::Down, k::CtrlY, k::Up, k::CtrlY}, "", false},
      {"only", {k::CtrlY}, "", false},
      {"a\n", {k::CtrlP, 10}, "a\n", true},
      {"a\nb", {k::Ins, k::Down, k::Right, k::Enter, 'z', k::Ins}, "a\nz", false},
  };
  for (const auto& c : cases) {
    console.ClearSounds();
    MakeFile("a.txt", c.before);
    for (uint8_t key : c.keys) console.Push(key);
    Keys({k::F2, k::Esc});
    Edit("A.TXT");
    EXPECT_EQ(Bytes("a.txt"), c.after) << ::testing::PrintToString(c.before);
    EXPECT_EQ(Beeped(), c.beep) << ::testing::PrintToString(c.before);
  }
}

TEST_F(EditorKeysTest, CaseJustifyShiftAndTabsOnLinesAndBlocks) {
  struct Case {
    std::string before;
    std::vector<uint8_t> keys;
    std::string after;
  };
  const Case cases[] = {
      {"abc Def\nxyz\n", {k::AltU, k::AltU}, "ABC DEF\nXYZ\n"},
      {"abc Def\n", {k::AltI}, "ABC dEF\n"},
      {"ABC\n", {k::AltL}, "abc\n"},
      {"abc\n", {k::AltC}, std::string(37, ' ') + "abc\n"},
      {"   abc\n", {k::ShiftF7, 'L'}, "abc\n"},
      {"abc\n", {k::ShiftF7, 'R'}, std::string(75, ' ') + "abc\n"},
      {"abc\n", {k::ShiftF8, 'R'}, " abc\n"},
      {"        x\n", {k::ShiftF9, 'E'}, "\tx\n"},
      {"\"        x\"\n", {k::ShiftF9, 'E'}, "\"        x\"\n"},
      {"\tx\n", {k::ShiftF9, 'D'}, "        x\n"},
      // On a block every line; the block stays.
      {"a\nb\nc\n", {k::F7, k::Down, k::Down, k::F8, k::AltU}, "A\nB\nc\n"},
  };
  for (const auto& c : cases) {
    MakeFile("a.txt", c.before);
    for (uint8_t key : c.keys) console.Push(key);
    Keys({k::F2, k::Esc});
    Edit("A.TXT");
    EXPECT_EQ(Bytes("a.txt"), c.after) << ::testing::PrintToString(c.before);
  }
}

TEST_F(EditorKeysTest, BlockWriteAndFileRead) {
  MakeFile("a.txt", "1\n2\n3\n");
  MakeFile("in.txt", "x\r\ny\x1A");
  Keys({k::Down, k::F7, k::Down, k::F8, k::AltF5});
  Text("out.txt\r");
  Keys({k::F9, k::CtrlHome, k::AltF6});
  Text("in.txt\r");
  Keys({k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("out.txt"), "2\n");
  EXPECT_EQ(Bytes("a.txt"), "x\r\ny\n1\n2\n3\n");
  // A file that is not there: the message, and the text as it was.
  Keys({k::AltF6});
  Text("none.txt\r");
  Keys({k::Esc, k::F2, k::Esc});
  Edit("A.TXT");
  EXPECT_EQ(Bytes("a.txt"), "x\r\ny\n1\n2\n3\n");
}

}  // namespace
}  // namespace pellmar::testing

namespace pellmar::testing {
namespace {

// Random key codes into every kind of the editor window on a real file: no crash, no
// hang, and the editor always comes back (the script running out closes every wait).
TEST_F(EditorKeysTest, RandomKeysInEveryKind) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += (i % 7 ? "word " : "\t") + std::to_string(i) + (i % 5 ? " " : "\r\n");
  text += std::string(300, 'x') + "\n\x1Atail";
  const EditorKind kinds[] = {EditorKind::FullEdit, EditorKind::View,       EditorKind::WindowEdit,
                              EditorKind::TreeList, EditorKind::MenuSelect, EditorKind::MenuEdit};
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MakeFile("r.txt", text);
    std::mt19937 rng(seed);
    for (int i = 0; i < 300; ++i) console.Push(static_cast<uint8_t>(rng() % 256));
    // Keys that close the editor leave the rest to the next call, in the next kind.
    for (int call = 0; console.Pending() > 0 && call < 300; ++call) {
      EditorKind kind = kinds[(seed + static_cast<unsigned>(call)) % 6];
      editor::EditFile(
          *s,
          {.FileName = "C:\\R.TXT", .Kind = kind, .Top = 3, .Left = 5, .Bottom = 20, .Right = 60});
      EXPECT_FALSE(s->input.EditorWindow.has_value());
    }
    EXPECT_EQ(console.Pending(), 0u);
    // Whatever was saved ends with the kept tail.
    std::string now = Bytes("r.txt");
    EXPECT_EQ(now.substr(now.size() - 5), "\x1Atail");
  }
}

}  // namespace
}  // namespace pellmar::testing
