// The line input field: editing, the options of a call, the keys that end it, history
// recall and file name insertion.
#include "ui/line_input.hpp"

#include "lists/history.hpp"
#include "panels/scan.hpp"
#include "screen_fixture.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {
namespace {

using platform::ShiftCtrl;
using platform::ShiftLeft;
using platform::Sound;

constexpr int FieldRow = 10, FieldCol = 5;
constexpr uint8_t FieldAttr = 0x1E;

class UiLineInputTest : public testing::ScreenTest {
 protected:
  enum Kind { Prompt, PanelCommand, DosPrompt, Form, Plain };

  // Runs one input over the keys pushed so far; returns the text it leaves and keeps what
  // the call reported in r. Fields are 30 wide and take 60 characters unless o says else.
  std::string Run(Kind kind, std::string text = "", LineInputOptions o = {}) {
    o.mode = kind == Prompt                              ? FieldMode::Prompt
             : kind == Form                              ? FieldMode::Form
             : kind == PanelCommand || kind == DosPrompt ? FieldMode::CommandLine
                                                         : FieldMode::Plain;
    if (o.maxLength == 0) o.maxLength = 60;
    o.attr = FieldAttr;
    o.help = Help::MainSecond;
    s->input.FullDosScreen = kind == DosPrompt;
    r = LineInput(*s, FieldRow, FieldCol, text, o);
    s->input.FullDosScreen = false;
    return text;
  }
  LineInputResult r;
  void Keys(std::string_view script) { EXPECT_TRUE(console.PushKeys(script)) << script; }
  void Type(std::string_view text) { console.PushText(text); }
  int Clicks() const {
    return static_cast<int>(
        std::count(console.Sounds().begin(), console.Sounds().end(), Sound::Click));
  }
  // The active panel (2) lists these entries; Path C:\WORK.
  void Panel(std::initializer_list<panels::FileEntry> entries, int current) {
    auto& p = s->panel[2];
    s->prog.ActivePanel = 2;
    s->prog.OtherPanel = 1;
    p.Path = "C:\\WORK";
    p.Entries = entries;
    p.Count = static_cast<int>(p.Entries.size());
    p.Current = current;
  }
  static panels::FileEntry File(const char* key, bool tagged = false) {
    return {std::string("\xFE") + key, 0x20, 10, 0, tagged, {}};
  }
  static panels::FileEntry Dir(const char* key) {
    return {std::string(" ") + key, 0x10, 0, 0, false, {}};
  }
};

TEST_F(UiLineInputTest, EscRestoresAChangedTextThenCancels) {
  Keys("x<esc><enter>");
  EXPECT_EQ(Run(Prompt, "abc"), "abc");
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(ShotText(2, FieldRow, FieldCol, 3), "abc");  // shown again before Enter

  Keys("x<esc><esc>q");
  EXPECT_EQ(Run(Prompt, "abc"), "");
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.endKey, key::Esc);
  EXPECT_TRUE(s->input.Cancelled);  // the record of the last dialog
  EXPECT_EQ(s->input.LastKey, key::Esc);
}

TEST_F(UiLineInputTest, FirstKeyReplacesTheDefaultAnswer) {
  Keys("n<enter>");
  EXPECT_EQ(Run(Prompt, "old"), "n");
  EXPECT_EQ(ShotAttr(0, FieldRow, FieldCol), SlotAttr(Slot::CursorBar));  // the default is marked
  EXPECT_EQ(ShotAttr(0, FieldRow, FieldCol + 3), FieldAttr);
  EXPECT_EQ(ShotAttr(1, FieldRow, FieldCol), FieldAttr);

  Keys("<end>n<enter>");  // a movement keeps the answer
  EXPECT_EQ(Run(Prompt, "old"), "oldn");
  Keys("<f1><esc>n<enter>");  // so does help (Esc closes its page)
  EXPECT_EQ(Run(Prompt, "old"), "n");
  Keys("<del><enter>");
  EXPECT_EQ(Run(Prompt, "old"), "");
}

TEST_F(UiLineInputTest, FullFieldRefusesWithAClick) {
  Type("abcdefghi");
  Keys("<enter>");
  EXPECT_EQ(Run(Prompt, "", {.width = 8, .maxLength = 8}), "abcdefgh");
  EXPECT_EQ(Clicks(), 1);

  console.ClearSounds();  // overwrite mode: the same limit
  Type("123456789");
  Keys("<enter>");
  EXPECT_EQ(Run(Form, "", {.width = 8, .maxLength = 8, .overwrite = true}), "12345678");
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(UiLineInputTest, ScrollsToKeepTheCursorOneBehindTheLastVisibleCharacter) {
  Type("abcdefg");
  Keys("<enter>");
  EXPECT_EQ(Run(Prompt, "", {.width = 5, .maxLength = 20}), "abcdefg");
  const auto& shot = console.shots[7];  // the screen as Enter was read
  EXPECT_EQ(ShotText(7, FieldRow, FieldCol, 5), "cdefg");
  EXPECT_EQ(shot.CursorColumn, FieldCol + 5);
  EXPECT_EQ(shot.CursorRow, FieldRow);
  // Afterwards the field shows the start of the result again.
  EXPECT_EQ(Text(FieldRow, FieldCol, 5), "abcde");

  Keys("<end><backspace><backspace><enter>");
  EXPECT_EQ(Run(Prompt, "abcdefg", {.width = 5, .maxLength = 20}), "abcde");
  EXPECT_EQ(ShotText(11, FieldRow, FieldCol, 5), "abcde");  // scrolled back as the text shrank
}

TEST_F(UiLineInputTest, EditingKeysInAPromptBox) {
  struct Case {
    const char* start;
    std::vector<uint8_t> keys;
    const char* result;
  };
  const Case cases[] = {
      {"foo bar_baz", {key::End, key::CtrlBackspace}, "foo"},
      {"foo bar", {key::Home, key::CtrlT}, "bar"},
      {"foo bar", {key::Home, key::Right, key::Right, key::Right, key::CtrlT}, "foo"},
      {"foo, bar", {key::Home, key::Right, key::Right, key::Right, key::CtrlT}, "foo,bar"},
      {"one two three", {key::End, key::CtrlLeft, key::CtrlLeft, 'X'}, "one Xtwo three"},
      {"one two three", {key::Home, key::CtrlRight, 'X'}, "one Xtwo three"},
      {"one two", {key::End, key::CtrlHome, 'X'}, "Xone two"},
      {"abc", {key::Home, key::Ins, 'X', 'Y'}, "XYc"},
      {"abc", {key::Home, key::Del}, "bc"},
      {"abc", {key::End, key::Left, key::Backspace}, "ac"},
      {"  padded  ", {key::End}, "padded"},
  };
  for (const auto& c : cases) {
    for (uint8_t k : c.keys) console.Push(k);
    console.Push(key::Enter);
    EXPECT_EQ(Run(Prompt, c.start), c.result) << c.start;
  }
  Keys("<end><enter>");
  EXPECT_EQ(Run(Prompt, " x ", {.keepSpaces = true}), " x ");
}

TEST_F(UiLineInputTest, PanelCommandCharactersEndOnlyOnAnEmptyLine) {
  Keys("+");
  EXPECT_EQ(Run(PanelCommand), "");
  EXPECT_EQ(r.endKey, '+');
  EXPECT_FALSE(r.cancelled);

  Type("a+");
  Keys("<enter>");
  EXPECT_EQ(Run(PanelCommand), "a+");
  EXPECT_EQ(r.endKey, key::Enter);
  EXPECT_TRUE(r.commandEntered);

  // The backquote opens the history (empty here: a click); after text it is a character.
  Keys("`d`<enter>");
  EXPECT_EQ(Run(PanelCommand), "d`");
  EXPECT_EQ(Clicks(), 1);

  // A quick search takes every character back to the panel.
  Keys("r");
  EXPECT_EQ(Run(PanelCommand, "dir", {.quickSearch = true}), "dir");
  EXPECT_EQ(r.endKey, 'r');
}

TEST_F(UiLineInputTest, KeysThatEndThePanelCommandLine) {
  struct Case {
    uint8_t key;
    uint8_t shift;
    uint8_t lastKey;
    bool alt;
  };
  const Case cases[] = {
      {158, 0, 'A', true},  // Alt+A
      {172, 0, 'Z', true},  // Alt+Z
      {248, 0, '1', true},  // Alt+1
      {129, 0, '0', true},  // Alt+0
      {130, 0, '-', true},  // Alt+minus starts a quick search too
      {key::F5, 0, key::F5, false},
      {key::F11, 0, key::F11, false},
      {key::Left, 0, key::Left, false},
      {key::Home, 0, key::Home, false},
      {key::Ins, 0, key::Ins, false},
      {key::Up, 0, key::Up, false},
      {key::Tab, 0, key::Tab, false},
      {key::CtrlO, 0, key::F2, false},
      {key::F2, 0, key::F2, false},
      {key::CtrlP, 0, key::OtherPanelToggle, false},
      {key::ShiftTab, 0, key::OtherPanelToggle, false},
      {key::CtrlF1, 0, key::CtrlF1, false},
      {key::CtrlA, 0, key::CtrlA, false},
      {key::CtrlBackslash, 0, key::CtrlBackslash, false},
      {key::CtrlPgDn, 0, key::CtrlPgDn, false},
      {key::CtrlF1, ShiftCtrl | ShiftLeft, 133, false},  // the hotkey labels' keys
      {key::CtrlF10, ShiftCtrl | ShiftLeft, 142, false},
  };
  for (const auto& c : cases) {
    console.Push(c.key, c.shift);
    console.Push('!');
    EXPECT_EQ(Run(PanelCommand, "dir"), "dir") << int(c.key);
    EXPECT_EQ(r.endKey, c.lastKey) << int(c.key);
    EXPECT_EQ(r.altKey, c.alt) << int(c.key);
    EXPECT_EQ(console.Pending(), 1u) << int(c.key);
    GetKey(*s);
  }
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(UiLineInputTest, ThoseKeysEditOrDoNothingInAPromptBox) {
  Keys("<left>X<f5><c-a><c-\\><tab><up><enter>");
  EXPECT_EQ(Run(Prompt, "ab"), "Xab");
  EXPECT_EQ(Clicks(), 0);
  Keys("<a-a><enter>");  // Alt+A means nothing here
  EXPECT_EQ(Run(Prompt, "ab"), "ab");
  EXPECT_EQ(Clicks(), 1);

  // A form hands the moving keys back; F10 ends it without cancelling.
  const uint8_t formKeys[] = {key::Up, key::Down, key::Tab, key::ShiftTab,
                              key::F2, key::F10,  key::Alt3};
  for (uint8_t k : formKeys) {
    console.Push(k);
    console.Push('!');
    EXPECT_EQ(Run(Form, "v"), "v");
    EXPECT_EQ(r.endKey, k);
    EXPECT_FALSE(r.cancelled);
    GetKey(*s);
  }
  Keys("<f10>");
  Run(Prompt, "v");
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.endKey, key::F10);
}

TEST_F(UiLineInputTest, CtrlShiftHeldTurnsCtrlFunctionKeysIntoHotkeys) {
  console.HoldShift(ShiftCtrl | ShiftLeft);
  Keys("a<f5><c-f3>!");  // other keys are ignored while the hotkey bar shows
  EXPECT_EQ(Run(PanelCommand, "x", {.updateBar = true}), "x");
  EXPECT_TRUE(s->input.CtrlShiftBar);
  EXPECT_EQ(r.endKey, key::CtrlShiftF1 + 2);
  EXPECT_EQ(console.Pending(), 1u);
}

TEST_F(UiLineInputTest, HistoryRecallWrapsBothWays) {
  for (const char* c : {"one", "two", "three"}) lists::AddToHistory(*s, c);
  Keys("<up><enter>");
  EXPECT_EQ(Run(DosPrompt), "three");
  Keys("<up><up><up><up><enter>");
  EXPECT_EQ(Run(DosPrompt), "three");  // past the oldest: the newest again
  Keys("<down><enter>");
  EXPECT_EQ(Run(DosPrompt), "one");
  Keys("<c-e><c-e><c-x><enter>");
  EXPECT_EQ(Run(PanelCommand), "three");
  console.Push(key::Up, ShiftCtrl);  // Ctrl+Up recalls in the panels' command line
  Keys("!<enter>");
  EXPECT_EQ(Run(PanelCommand), "three!");  // the cursor went behind the recalled text

  // Esc after a recall leaves the line; after editing the recalled line it restores it.
  Keys("<up>x<esc><enter>");
  EXPECT_EQ(Run(DosPrompt, "typed"), "three");
  Keys("<up><esc>");
  EXPECT_EQ(Run(DosPrompt, "typed"), "");
  EXPECT_TRUE(r.cancelled);

  lists::ClearHistory(*s);
  Keys("<c-e><enter>");
  EXPECT_EQ(Run(PanelCommand, "keep"), "keep");
}

TEST_F(UiLineInputTest, NameInsertion) {
  Panel({Dir("..          "), Dir("SUBDIR      "), File("README   TXT"), File("REPORT   DOC")}, 3);

  Type("type");
  Keys("<c-enter><enter>");
  EXPECT_EQ(Run(PanelCommand), "type readme.txt");
  console.Push(key::Enter, ShiftLeft);
  Keys("<enter>");
  EXPECT_EQ(Run(PanelCommand, "x "), "x c:\\work\\readme.txt");

  s->panel[2].Current = 2;  // a directory keeps its case
  Keys("<c-enter><enter>");
  EXPECT_EQ(Run(PanelCommand), "SUBDIR");

  s->panel[2].Entries[2].Tagged = s->panel[2].Entries[3].Tagged = true;
  Keys("<c-enter><enter>");
  EXPECT_EQ(Run(Prompt, "zip", {.nameList = true}), "zip readme.txt report.doc");

  // Names that would not fit are refused.
  Keys("<c-enter><enter>");
  EXPECT_EQ(Run(PanelCommand, "", {.maxLength = 20}), "");
  EXPECT_EQ(Clicks(), 1);

  // Where Ctrl+Enter is a variant of Enter it ends the input as Enter.
  Keys("<c-enter>");
  EXPECT_EQ(Run(Prompt, "C:\\", {.ctrlEnterAsEnter = true}), "C:\\");
  EXPECT_EQ(r.endKey, key::Enter);
  EXPECT_TRUE(r.ctrlEnter);
}

TEST_F(UiLineInputTest, QuitQuestionOnF10) {
  Keys("<f10>Na<enter>");  // "No": editing goes on
  EXPECT_EQ(Run(PanelCommand), "a");
  EXPECT_NE(ShotFindRow(1, "Quit Pellmar?"), 0);
  EXPECT_FALSE(r.cancelled);
  EXPECT_FALSE(r.quit);
  EXPECT_EQ(r.endKey, key::Enter);

  // "Yes" hands the request back; the field itself ends nothing.
  Keys("<f10>Yx");
  EXPECT_EQ(Run(PanelCommand, "dir"), "dir");
  EXPECT_TRUE(r.quit);
  EXPECT_FALSE(s->prog.Ending);
  EXPECT_EQ(console.Pending(), 1u);
}

// However wide the field, every key keeps its meaning unless the call asks for keys to be
// typed as they come (the printer's control codes).
TEST_F(UiLineInputTest, KeysAreTypedAsCharactersOnlyWhenAsked) {
  for (int width : {18, 19, 20}) {
    Keys("<esc>");
    Run(PanelCommand, "", {.width = width});
    EXPECT_TRUE(r.cancelled) << width;
    Keys("<tab>");
    Run(PanelCommand, "", {.width = width});
    EXPECT_EQ(r.endKey, key::Tab) << width;
    Keys("<f10>N<f5>");
    Run(PanelCommand, "", {.width = width});
    EXPECT_EQ(r.endKey, key::F5) << width;
  }
  Keys("<esc><tab><f10><enter>");
  EXPECT_EQ(Run(Prompt, "", {.width = 19, .anyKeyTyped = true}),
            (std::string{'\x1b', '\t', static_cast<char>(key::F10)}));
  EXPECT_EQ(r.endKey, key::Enter);
}

TEST_F(UiLineInputTest, PasswordShowsStars) {
  s->input.PasswordPromptActive = true;
  Type("se");
  Keys("<enter>");
  EXPECT_EQ(Run(Prompt, "", {.width = 8, .maxLength = 8}), "se");
  s->input.PasswordPromptActive = false;
  EXPECT_EQ(ShotText(2, FieldRow, FieldCol, 3), "** ");
}

TEST_F(UiLineInputTest, CommandLineEndings) {
  // Esc on the command line clears the rest of the screen line from the entry cursor.
  PutText(*s, std::string(80, '#'), FieldRow, 1, 7);
  GotoXY(*s, FieldCol, FieldRow);
  Keys("<esc>");
  EXPECT_EQ(Run(PanelCommand), "");
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(Text(FieldRow, 1, 4), "####");
  EXPECT_EQ(Text(FieldRow, FieldCol, 76), std::string(76, ' '));
  EXPECT_EQ(s->video.CursorColumn, FieldCol);

  // On the DOS screen an empty Enter only moves to a new line.
  GotoXY(*s, FieldCol, FieldRow);
  Keys("<tab><enter>");
  EXPECT_EQ(Run(DosPrompt), "");
  EXPECT_FALSE(r.commandEntered);
  EXPECT_EQ(s->video.CursorRow, FieldRow + 1);
  EXPECT_EQ(s->video.CursorColumn, 1);

  // Any other ending key leaves the cursor where the line began, so that the next call
  // edits the pending text in the same place.
  GotoXY(*s, FieldCol, FieldRow);
  Keys("<down>");
  std::string pending = Run(PanelCommand, "copy a");
  EXPECT_EQ(pending, "copy a");
  EXPECT_EQ(r.endKey, key::Down);
  EXPECT_EQ(s->video.CursorColumn, FieldCol);
  Keys("b<enter>");
  EXPECT_EQ(Run(PanelCommand, pending), "copy ab");
  EXPECT_EQ(Text(FieldRow, FieldCol, 8), "copy ab ");

  // A resize ends the panels' command line with the code 182.
  console.SetRows(25);
  Keys("a");
  EXPECT_EQ(Run(PanelCommand, "dir"), "dir");
  EXPECT_EQ(r.endKey, key::Resized);
  EXPECT_TRUE(s->input.ResizePending);
  GetKey(*s);

  // A console that closes while the field waits ends it as cancelled.
  Keys("ab");
  EXPECT_EQ(Run(Prompt, "x"), "");
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(s->input.InputClosed);
}

}  // namespace
}  // namespace pellmar::ui

namespace pellmar::ui {
namespace {

// A CP437 character typed as UTF-8 arrives as a character of 128 or more: it is typed, in
// a prompt and on the command line alike, where an extended key of that code would not be.
TEST_F(UiLineInputTest, TypedCharactersFrom128AreTyped) {
  console.PushChar(0x82);  // é; the same code as Alt+-
  console.PushChar(0x81);  // ü; the same code as Alt+0
  console.Push(key::Enter);
  EXPECT_EQ(Run(Prompt, ""), "\x82\x81");
  console.PushChar(0x82);
  console.Push(key::Enter);
  EXPECT_EQ(Run(PanelCommand, ""), "\x82");
}

}  // namespace
}  // namespace pellmar::ui
