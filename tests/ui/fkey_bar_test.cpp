// The function-key bar: labels and their dimming for the situation, styles and positions,
// messages, the editor's layers and taking the bar away.
#include "ui/fkey_bar.hpp"

#include "config/color_sets.hpp"
#include "lists/history.hpp"
#include "screen_fixture.hpp"
#include "ui/input_state.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {
namespace {

using platform::ShiftAlt;
using platform::ShiftCtrl;
using platform::ShiftLeft;

// SetUp hands this row to the session as PanelBottomRow, so the panel bar is expected here. The
// editor test reads the last screen row instead and has to pass it to the helpers.
constexpr int BarRow = 15;

// Starts with the right panel (2) active and the cursor on SUBDIR, a directory. Current counts
// from 1 while Entries counts from 0, so Current 2 is Entries[1] and the first file, README, is
// Current 3 or Entries[2].
class UiFKeyBarTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    s->prog.PanelBottomRow = BarRow;
    s->prog.ActivePanel = 2;
    s->prog.OtherPanel = 1;
    auto& p = s->panel[2];
    // Each key is 13 characters: a mark (blank or \xFE), the name padded to eight, a blank and the
    // extension padded to three. Attribute 0x10 is the DOS directory bit, 0x20 the archive bit of
    // a plain file.
    p.Entries = {Entry(" ..          ", 0x10), Entry(" SUBDIR      ", 0x10),
                 Entry("\xFEREADME   TXT", 0x20), Entry("\xFEREPORT   DOC", 0x20)};
    p.Count = 4;
    p.Current = 2;
  }
  static panels::FileEntry Entry(const char* key, uint16_t attr) {
    // Tagged starts out false; a test that needs a tag sets it on the stored entry.
    return {key, attr, 0, 0, false, {}};
  }

  // Long style: where label k (1..10) starts and what it shows.
  static int LongLabelColumn(int k) { return k == 10 ? 76 : (k - 1) * 8 + 3; }
  std::string LongLabel(int k, int row = BarRow) const {
    return Text(row, LongLabelColumn(k), k == 10 ? 5 : 6);
  }
  // Looks only at the first cell of the label, which is enough as long as a label has one colour
  // throughout.
  bool Dimmed(int k, int row = BarRow) const {
    return Attr(row, LongLabelColumn(k)) == SlotAttr(Slot::DialogFrame);
  }
};

TEST_F(UiFKeyBarTest, PlainLabelsOnADirectory) {
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(Row(BarRow),
            "F1Help  F2PanelsF3View  F4Edit  F5Copy  F6RenameF7MkDir F8RmDir F9ChDir F10Quit ");
  EXPECT_EQ(Attr(BarRow, 1), SlotAttr(Slot::HotLetter));
  EXPECT_EQ(Attr(BarRow, 2), SlotAttr(Slot::HotLetter));
  // Column 74 is the 1 in the middle of F10, so the key colour must cover more than two characters
  // there.
  EXPECT_EQ(Attr(BarRow, 74), SlotAttr(Slot::HotLetter));
  EXPECT_EQ(Attr(BarRow, 3), SlotAttr(Slot::MenuItem));
  std::vector<int> dimmed;
  for (int k = 1; k <= 10; ++k)
    if (Dimmed(k)) dimmed.push_back(k);
  // The whole list is compared, so a key dimmed by mistake fails as well as one left bright.
  EXPECT_EQ(dimmed, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(s->screen.MarkAttrs[0], SlotAttr(Slot::CursorBar));  // the normal quartet is back

  // On a file: RenMov and Delete; on "..": both dimmed.
  s->panel[2].Current = 3;
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(LongLabel(6), "RenMov");
  EXPECT_EQ(LongLabel(8), "Delete");
  EXPECT_FALSE(Dimmed(3) || Dimmed(5) || Dimmed(6) || Dimmed(8));
  // Entry 1 is the parent directory. It has the directory attribute like SUBDIR, yet F6 and F8,
  // bright on a file, are dimmed on it.
  s->panel[2].Current = 1;
  FKeyBar(*s, BarState::Plain);
  EXPECT_TRUE(Dimmed(6) && Dimmed(8));
}

// The placeholder of an empty root is no file: the keys that act on the file under the
// cursor are dimmed on it, in every layer of the bar.
TEST_F(UiFKeyBarTest, ThePlaceholderOfAnEmptyListIsNoFile) {
  auto& p = s->panel[2];
  // The blank name and PlaceholderTime mark this entry; its attribute 0x10 is that of a directory.
  // Treated as a plain directory it would dim only 3, 4 and 5 in the Plain layer, and F6 and F8
  // would stay bright.
  p.Entries = {{std::string(13, ' '), 0x10, 0, panels::PlaceholderTime, false}};
  p.Count = 1;
  p.Current = 1;
  struct Case {
    BarState state;
    std::vector<int> dimmed;
  };
  for (const Case& c :
       {Case{BarState::Plain, {3, 4, 5, 6, 8}}, Case{BarState::Alt, {3, 4, 5, 6, 7}},
        Case{BarState::Shift, {3, 5, 6, 7, 8}}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    FKeyBar(*s, c.state);
    std::vector<int> dimmed;
    for (int k = 1; k <= 10; ++k)
      if (Dimmed(k)) dimmed.push_back(k);
    // F8 is dimmed in the Alt layer for a reason of its own, so it is dropped before the
    // comparison and the expected list holds only keys that depend on the cursor.
    if (c.state == BarState::Alt) std::erase(dimmed, 8);  // Histry: the history is empty here
    EXPECT_EQ(dimmed, c.dimmed);
  }
}

TEST_F(UiFKeyBarTest, TaggedFilesChangeTheLabels) {
  // Tags README while the cursor stays on SUBDIR, so the labels that follow come from the tag and
  // not from the entry under the cursor.
  s->panel[2].Entries[2].Tagged = true;
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(LongLabel(6), "Move  ");
  EXPECT_EQ(LongLabel(8), "Delete");
  EXPECT_FALSE(Dimmed(5));  // Copy on a directory while files are tagged
  FKeyBar(*s, BarState::Ctrl);
  EXPECT_FALSE(Dimmed(5));  // Batch
  EXPECT_FALSE(Dimmed(4));  // M-Edit
  // M-Edit needs both a tagged file and an editor command; with the tag still set, the empty
  // command alone dims it.
  s->settings.MultiEditorCommand.clear();
  FKeyBar(*s, BarState::Ctrl);
  EXPECT_TRUE(Dimmed(4));

  // Tags in the other panel alone make M-Edit available, not Batch.
  s->settings.MultiEditorCommand = "ed";
  s->panel[2].Entries[2].Tagged = false;
  s->panel[1].Entries = {Entry("\xFEX        TXT", 0x20)};
  s->panel[1].Entries[0].Tagged = true;
  s->panel[1].Count = 1;
  FKeyBar(*s, BarState::Ctrl);
  EXPECT_FALSE(Dimmed(4));
  EXPECT_TRUE(Dimmed(5));
}

// The short bar has ten slots of four columns, a digit and three letters, which fill the 40
// columns of one panel; F10 appears as 0. The pattern drawn first shows whether anything outside
// that half is touched.
TEST_F(UiFKeyBarTest, OnePanelGivesTheShortBarBesideIt) {
  s->panel[1].Visible = false;
  FillPattern();
  std::string left = Text(BarRow, 1, 40);
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(Text(BarRow, 41, 40), "1Hlp2Pns3Vue4Edt5Cpy6Ren7MkD8RmD9CD 0End");
  EXPECT_EQ(Text(BarRow, 1, 40), left);
  EXPECT_EQ(Attr(BarRow, 41), SlotAttr(Slot::HotLetter));
  EXPECT_EQ(Attr(BarRow, 42), SlotAttr(Slot::MenuItem));

  // Only the left panel: the short bar starts at column 1.
  s->panel[1].Visible = true;
  s->panel[2].Visible = false;
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(Text(BarRow, 1, 8), "1Hlp2Pns");
}

TEST_F(UiFKeyBarTest, AltLabelsFollowHistoryExpertAndBrowseMode) {
  console.HoldShift(ShiftAlt);
  FollowShiftKeys(*s);
  EXPECT_EQ(LongLabel(8), "Histry");
  EXPECT_TRUE(Dimmed(8));
  EXPECT_TRUE(Dimmed(5));  // Xcopy outside expert mode
  lists::AddToHistory(*s, "dir");
  s->settings.ExpertMode = true;
  // The Alt layer is already on the screen, and an unchanged state is not drawn again by itself,
  // so the new history and expert mode need a forced redraw to show.
  s->input.BarForceRedraw = true;
  FollowShiftKeys(*s);
  EXPECT_FALSE(Dimmed(8));
  EXPECT_FALSE(Dimmed(5));
  EXPECT_FALSE(Dimmed(1));

  s->panels.BrowseMode = true;  // the right panel browses: keys for the left one are dimmed
  FollowShiftKeys(*s);
  EXPECT_EQ(LongLabel(1), "Drive\x1B");
  EXPECT_TRUE(Dimmed(1));
  EXPECT_FALSE(Dimmed(2));
  // Expert mode is still on here, so browse mode dims Xcopy by itself.
  EXPECT_TRUE(Dimmed(5));
}

TEST_F(UiFKeyBarTest, MonochromeHidesDimmedLabels) {
  s->screen.Video.ColorMode = 0;
  FKeyBar(*s, BarState::Plain);
  // 0x77 is light grey on light grey: the text is still in the cell but cannot be seen. F3 serves
  // as the example because the cursor is on a directory.
  EXPECT_EQ(Attr(BarRow, LongLabelColumn(3)), 0x77);
  EXPECT_EQ(Attr(BarRow, LongLabelColumn(1)), SlotAttr(Slot::MenuItem));
}

TEST_F(UiFKeyBarTest, FollowsTheShiftKeys) {
  // Each text has seven characters, one more than a long label holds. Index 0 belongs to F1 and
  // index 9 to F10.
  for (int i = 0; i < 10; ++i)
    s->settings.HotkeyCommands[static_cast<size_t>(i)].Text = "Hot" + std::to_string(i) + "xyz";
  struct Case {
    uint8_t flags;
    BarState state;
    const char* f1;
  };
  // Ctrl wins over Alt when both are held, while Ctrl with Shift selects the user's own commands.
  // The Ctrl+Shift case must stay last, since the checks after the loop read the bar it leaves.
  const Case cases[] = {
      {0, BarState::Plain, "Help  "},
      {ShiftAlt, BarState::Alt, "Drive\x1B"},
      {ShiftLeft, BarState::Shift, "Sort\x1B "},
      {ShiftCtrl, BarState::Ctrl, "Panel\x1B"},
      {ShiftCtrl | ShiftAlt, BarState::Ctrl, "Panel\x1B"},
      {ShiftCtrl | ShiftLeft, BarState::Hotkeys, "Hot0xy"},
  };
  for (const auto& c : cases) {
    console.HoldShift(c.flags);
    FollowShiftKeys(*s);
    EXPECT_EQ(s->input.BarStateShown, c.state);
    EXPECT_EQ(LongLabel(1), c.f1);
    EXPECT_EQ(s->input.CtrlShiftBar, c.state == BarState::Hotkeys);
  }
  // F10 has one column less, so "Hot9xyz" is cut to five characters where F1 kept six.
  EXPECT_EQ(LongLabel(10), "Hot9x");
  EXPECT_FALSE(Dimmed(10));
}

TEST_F(UiFKeyBarTest, DrawsOnlyWhenTheStateChangesUnlessForced) {
  ShowBarState(*s, BarState::Plain);
  // Overwrites the bar behind its back: the marks survive a call for the state already shown and
  // vanish only once a redraw is forced.
  PutText(*s, std::string(80, '#'), BarRow, 1, 7);
  ShowBarState(*s, BarState::Plain);
  EXPECT_EQ(Row(BarRow), std::string(80, '#'));
  s->input.BarForceRedraw = true;
  ShowBarState(*s, BarState::Plain);
  EXPECT_EQ(LongLabel(1), "Help  ");
}

TEST_F(UiFKeyBarTest, MessagesAreFittedToTheBar) {
  std::string msg = std::string(50, 'a') + std::string(40, 'b');
  FKeyBar(*s, BarState::Message, msg);
  // The 90 characters exceed the 78 between the two edge blanks, so the start is lost: two dots
  // and the last 76 characters, 36 a and 40 b, make up the 80 columns with the blanks.
  EXPECT_EQ(Row(BarRow), " .." + msg.substr(msg.size() - 76) + " ");
  EXPECT_EQ(Attr(BarRow, 1), SlotAttr(Slot::MenuItem));
  EXPECT_EQ(Attr(BarRow, 80), SlotAttr(Slot::MenuItem));

  FillPattern();
  std::string tail = Text(BarRow, 76, 5);
  // During a scan the message stops at column 75, and the last five columns keep what they held.
  s->input.ScanInProgress = true;
  FKeyBar(*s, BarState::Message, "Scanning");
  EXPECT_EQ(Text(BarRow, 1, 75), " " + std::string("Scanning") + std::string(65, ' ') + " ");
  EXPECT_EQ(Text(BarRow, 76, 5), tail);
  s->input.ScanInProgress = false;

  s->panel[1].Visible = false;
  FKeyBar(*s, BarState::Message, "Hello");
  // With one panel the message too is confined to that panel's 40 columns.
  EXPECT_EQ(Text(BarRow, 41, 40), " Hello" + std::string(34, ' '));
}

TEST_F(UiFKeyBarTest, KeysOffOrStateMinusOneRedrawTheBottomFrames) {
  s->settings.ShowFunctionKeys = false;
  FKeyBar(*s, BarState::Plain);
  // A corner, 38 double lines and a corner make the 40 columns of one panel.
  std::string frame = "\xC8" + std::string(38, '\xCD') + "\xBC";
  EXPECT_EQ(Row(BarRow), frame + frame);
  // The active panel takes its frame colour from entry 4 of its colour set, the other panel from
  // entry 1.
  EXPECT_EQ(Attr(BarRow, 1), config::BuiltInColorSet(s->panel[1].ColorSetIndex)[1]);
  EXPECT_EQ(Attr(BarRow, 41), config::BuiltInColorSet(s->panel[2].ColorSetIndex)[4]);

  s->settings.ShowFunctionKeys = true;
  s->panel[2].Visible = false;
  FillPattern();
  std::string right = Text(BarRow, 41, 40);
  // Off removes the bar even with function keys switched on, and only the visible panel gets a
  // frame; the hidden one's half stays untouched.
  FKeyBar(*s, BarState::Off);
  EXPECT_EQ(Text(BarRow, 1, 40), frame);
  EXPECT_EQ(Text(BarRow, 41, 40), right);
}

TEST_F(UiFKeyBarTest, NothingWhileSuppressedOrOnTheDosScreen) {
  FillPattern();
  std::string before = Row(BarRow);
  // The two conditions are tried one at a time, so each must stop the drawing alone, for a message
  // as well as for labels.
  s->input.BarSuppressed = true;
  FKeyBar(*s, BarState::Plain);
  s->input.BarSuppressed = false;
  s->input.FullDosScreen = true;
  FKeyBar(*s, BarState::Message, "x");
  EXPECT_EQ(Row(BarRow), before);
}

TEST_F(UiFKeyBarTest, EditorAndViewerLayersOnTheLastRow) {
  const int last = s->video.Rows;
  s->input.EditorWindow = EditorKind::FullEdit;
  s->settings.ShowFunctionKeys = false;  // the editor shows its keys anyway
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(Row(last),
            "F1Help  F2Save  F3Next  F4Find  F5CopyB F6MoveB F7BeginBF8EndB  F9HideB F10Quit ");
  EXPECT_TRUE(Dimmed(5, last) && Dimmed(6, last) && Dimmed(9, last));
  s->input.EditorBlockMarked = true;
  FKeyBar(*s, BarState::Plain);
  EXPECT_FALSE(Dimmed(5, last) || Dimmed(6, last) || Dimmed(9, last));
  // Hiding the block takes Copy away but leaves HideB usable.
  s->input.EditorBlockHidden = true;
  FKeyBar(*s, BarState::Plain);
  EXPECT_TRUE(Dimmed(5, last));
  EXPECT_FALSE(Dimmed(9, last));

  FKeyBar(*s, BarState::Alt);
  EXPECT_EQ(LongLabel(1, last), "Chart ");
  EXPECT_EQ(LongLabel(3, last), "      ");
  EXPECT_TRUE(Dimmed(4, last));  // Repl without a search text
  FKeyBar(*s, BarState::Shift);
  EXPECT_EQ(LongLabel(1, last), "GoMk1 ");
  FKeyBar(*s, BarState::Ctrl);
  EXPECT_EQ(LongLabel(10, last), "IndTg");

  s->input.EditorWindow = EditorKind::View;
  FKeyBar(*s, BarState::Shift);
  EXPECT_EQ(Row(last),
            "F1Help  F2      F3      F4      F5      F6      F7      F8      F9      F10Quit ");

  // With an editor or viewer window open, Off writes the given text on the last row in the frame
  // colour, not the menu colour that the Message state uses.
  FKeyBar(*s, BarState::Off, "msg");
  EXPECT_EQ(Row(last), " msg" + std::string(76, ' '));
  EXPECT_EQ(Attr(last, 1), SlotAttr(Slot::ActiveFrame));

  // A tree or menu window leaves the panels' bar where it is.
  s->input.EditorWindow = EditorKind::TreeList;
  // Switched off above for the editor; the panels' bar obeys this setting, so it would not be
  // drawn otherwise.
  s->settings.ShowFunctionKeys = true;
  FKeyBar(*s, BarState::Plain);
  EXPECT_EQ(LongLabel(2), "Panels");
}

}  // namespace
}  // namespace pellmar::ui
