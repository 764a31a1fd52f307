// Choice menus and prompt boxes, driven by scripted keys; the screen is read as it stood
// when each key was taken.
#include "ui/menus.hpp"

#include "screen_fixture.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {
namespace {

using platform::Sound;

class UiMenusTest : public testing::ScreenTest {
 protected:
  void Fill(int count, const std::string& stem = "Item ") {
    AllocMenuLines(*s, count + 5);
    for (int i = 1; i <= count; ++i)
      s->screen.MenuLines[static_cast<size_t>(i - 1)] =
          stem + (i < 10 ? "0" : "") + std::to_string(i);
  }
  bool Highlighted(size_t shot, int row, int column) const {
    return ShotAttr(shot, row, column) == SlotAttr(Slot::MenuBar) &&
           ShotAttr(shot, row, column + 1) == SlotAttr(Slot::MenuBarHot);
  }
};

// "Quit Pellmar?" over the middle: maxW 15 from the title, box at column 31, rows 8..11.
TEST_F(UiMenusTest, YesNoQuestions) {
  FillPattern();
  auto before = s->video.Cells;
  console.Push(key::Enter);
  EXPECT_FALSE(AskYesNo(*s, "Quit Pellmar?", {.defaultYes = false, .help = Help::Main}));
  EXPECT_FALSE(s->input.Cancelled);
  ASSERT_EQ(console.shots.size(), 1u);
  EXPECT_NE(ShotRow(0, 8).find(" Quit Pellmar? "), std::string::npos);
  EXPECT_EQ(ShotText(0, 9, 33, 5), " Yes ");
  EXPECT_EQ(ShotText(0, 10, 33, 4), " No ");
  EXPECT_EQ(ShotAttr(0, 9, 33), SlotAttr(Slot::MenuItem));
  EXPECT_EQ(ShotAttr(0, 9, 34), SlotAttr(Slot::HotLetter));
  EXPECT_TRUE(Highlighted(0, 10, 33));                      // the default "N" starts on "No"
  EXPECT_EQ(ShotAttr(0, 10, 49), SlotAttr(Slot::MenuBar));  // maxW + 2 columns
  EXPECT_EQ(ShotAttr(0, 10, 50), SlotAttr(Slot::DialogFill));
  // Everything comes back but the panels' bottom frame row, where the hidden key bar was.
  for (size_t i = 0; i < before.size(); ++i)
    if (static_cast<int>(i / 80) + 1 != s->prog.PanelBottomRow) {
      ASSERT_EQ(s->video.Cells[i], before[i]) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
    }
  EXPECT_EQ(s->screen.MenuLineCount, 0);

  console.Push('y');  // a hot letter chooses at once
  EXPECT_TRUE(AskYesNo(*s, "Quit Pellmar?", {.defaultYes = false, .help = Help::Main}));
  EXPECT_EQ(s->input.LastKey, 'Y');  // the key that ended the menu

  console.Push(key::Up);
  console.Push(key::Enter);
  EXPECT_TRUE(AskYesNo(*s, "Quit Pellmar?", {.defaultYes = false, .help = Help::Main}));
  EXPECT_EQ(s->input.LastKey, key::Enter);

  console.Push('Q');  // not in the menu
  console.Push(key::Esc);
  console.ClearSounds();
  EXPECT_FALSE(AskYesNo(*s, "Quit Pellmar?", {.help = Help::Main}));
  EXPECT_TRUE(s->input.Cancelled);
  EXPECT_EQ(s->screen.ChosenItem, 0);
  EXPECT_EQ(s->input.LastKey, key::Esc);
  EXPECT_EQ(console.Sounds(), std::vector<Sound>{Sound::Click});
}

TEST_F(UiMenusTest, PlacementOverAPanel) {
  struct Case {
    Placement placement;
    int itemWidth, x1;
  } cases[] = {
      {Placement::LeftHalf, 10, (37 - 10) / 2},
      {Placement::RightHalf, 10, (37 - 10) / 2 + 40},
      {Placement::LeftHalf, 40, 3},
      {Placement::RightHalf, 40, 33},  // lowered from 43 until the box ends by column 78
  };
  for (const Case& c : cases) {
    console.shots.clear();
    AllocMenuLines(*s, 1);
    s->screen.MenuLines[0] = std::string(static_cast<size_t>(c.itemWidth), 'w');
    console.Push(key::Esc);
    ChoiceMenu(*s, "", {.startKey = 'W', .placement = c.placement});
    FreeMenuLines(*s);
    ASSERT_EQ(console.shots.size(), 1u);
    int row = ShotFindRow(0, " www");
    ASSERT_GT(row, 0);
    EXPECT_EQ(console.shots[0].At(row - 1, c.x1 + 1).Ch, 0xDA) << c.itemWidth;
  }
}

TEST_F(UiMenusTest, ShortMenusStandHigher) {
  for (int n : {9, 10}) {
    console.shots.clear();
    Fill(n);
    console.Push(key::Esc);
    ChoiceMenu(*s, "T", {.startKey = 'A', .style = MenuStyle::Lettered});
    FreeMenuLines(*s);
    int y1 = (25 - n) / 2 - (n < 10 ? 3 : 0);
    EXPECT_EQ(ShotFindRow(0, " A Item 01"), y1 + 1) << n;
  }
}

// 24 items, lettered: 16 rows at column 34, rows 5..20, scroll marks in column 47.
TEST_F(UiMenusTest, LetteredMenuScrollsAndKeepsRowLetters) {
  Fill(24);
  console.Push(key::PgDn);  // to the last row
  console.Push(key::PgDn);  // scrolls by the 8 items left, not 16
  console.Push('A');
  MenuResult r = ChoiceMenu(*s, "Pick", {.startKey = 'A', .style = MenuStyle::Lettered});
  ASSERT_EQ(console.shots.size(), 3u);
  EXPECT_EQ(ShotText(0, 5, 36, 10), " A Item 01");
  EXPECT_EQ(ShotText(0, 20, 36, 10), " P Item 16");
  EXPECT_EQ(console.shots[0].At(5, 47).Ch, 0xB3);
  EXPECT_EQ(console.shots[0].At(20, 47).Ch, 0x1F);
  EXPECT_TRUE(Highlighted(0, 5, 36));
  EXPECT_TRUE(Highlighted(1, 20, 36));
  EXPECT_EQ(ShotText(2, 5, 36, 10), " A Item 09");
  EXPECT_EQ(ShotText(2, 20, 36, 10), " P Item 24");
  EXPECT_EQ(console.shots[2].At(5, 47).Ch, 0x1E);
  EXPECT_EQ(console.shots[2].At(20, 47).Ch, 0xB3);
  EXPECT_EQ(r.key, 'A');
  EXPECT_EQ(r.item, 9);
  EXPECT_EQ(s->screen.ChosenItem, 9);
  EXPECT_EQ(s->screen.RememberedItem, 9);
  // The items keep their letter prefix for the caller.
  EXPECT_EQ(s->screen.MenuLines[0], "A Item 01");
  EXPECT_EQ(s->screen.MenuLines[16], "  Item 17");
  FreeMenuLines(*s);
}

TEST_F(UiMenusTest, CursorKeysInALongMenu) {
  struct Case {
    std::vector<uint8_t> keys;
    uint8_t letter;
    int item;
  } cases[] = {
      {{key::End, key::Enter}, 'P', 24},
      {{key::End, key::PgUp, key::PgUp, key::Enter}, 'A', 1},
      {{key::End, key::Home, key::Enter}, 'A', 1},
      {std::vector<uint8_t>(20, key::Down), 'P', 21},
      {{key::End, key::Up, key::Up, key::Enter}, 'N', 22},
      {{key::PgDn, key::PgDn, key::Home, key::Up, key::Enter}, 'A', 1},
  };
  for (const Case& c : cases) {
    Fill(24);
    for (uint8_t k : c.keys) console.Push(k);
    if (c.keys.back() != key::Enter) console.Push(key::Enter);
    MenuResult r = ChoiceMenu(*s, "", {.startKey = 'A', .style = MenuStyle::Lettered});
    EXPECT_EQ(r.key, c.letter);
    EXPECT_EQ(r.item, c.item);
    FreeMenuLines(*s);
  }
}

TEST_F(UiMenusTest, LongItemShowsItsEnd) {
  AllocMenuLines(*s, 2);
  std::string item = "X" + std::string(60, '-') + "0123456789ABCD";  // 75 characters
  s->screen.MenuLines[0] = item;
  console.Push(key::Esc);
  ChoiceMenu(*s, "", {.startKey = 'X'});
  FreeMenuLines(*s);
  int row = ShotFindRow(0, "0123456789ABCD");
  ASSERT_GT(row, 0);
  std::string line = ShotRow(0, row);
  EXPECT_NE(line.find(" .." + item.substr(75 - 69)), std::string::npos);
}

TEST_F(UiMenusTest, EmptyMenuIsCancelledAtOnce) {
  AllocMenuLines(*s, 3);
  console.Push('x');
  EXPECT_TRUE(ChoiceMenu(*s, "None", {.startKey = 'A', .style = MenuStyle::Lettered}).cancelled);
  EXPECT_TRUE(s->input.Cancelled);
  EXPECT_EQ(console.Pending(), 1u);
  FreeMenuLines(*s);
}

// The options a pick list uses: the cursor on the remembered item, the count and the
// current item's number on the top frame, a least width, key labels on the bottom frame.
TEST_F(UiMenusTest, ListStartsOnTheRememberedItemWithCountsAndLabels) {
  Fill(20, "C:\\DIR\\FILE");
  s->screen.RememberedItem = 18;
  console.Push(key::Enter);
  MenuResult r = ChoiceMenu(*s, "\"abc\"",
                            {.hideBar = true,
                             .style = MenuStyle::Lettered,
                             .minWidth = 26,
                             .startOnRemembered = true,
                             .showCount = true,
                             .labels = {{"F1", "Help", 2}, {"F10", "Done", -8}}});
  EXPECT_EQ(r.key, 'P');
  EXPECT_EQ(r.item, 18);
  ASSERT_EQ(console.shots.size(), 1u);
  // maxW 26: box from column 25 to 56, rows 4..21.
  EXPECT_NE(ShotRow(0, 4).find(" \"abc\" "), std::string::npos);
  EXPECT_EQ(ShotText(0, 4, 26, 2), "20");  // the number of items
  EXPECT_EQ(ShotText(0, 4, 52, 4),
            "\xC4\xC4"
            "18");  // the item under the cursor
  EXPECT_EQ(ShotText(0, 21, 27, 6), "F1Help");
  EXPECT_EQ(ShotText(0, 21, 48, 7), "F10Done");               // counted back from the right edge
  EXPECT_EQ(ShotAttr(0, 21, 27), SlotAttr(Slot::HotLetter));  // key in slot 3 of the bar quartet
  EXPECT_EQ(ShotAttr(0, 21, 29), SlotAttr(Slot::MenuItem));   // word in slot 1
  EXPECT_TRUE(Highlighted(0, 20, 27));
  EXPECT_EQ(ShotText(0, 20, 27, 16), " P C:\\DIR\\FILE18");
  FreeMenuLines(*s);
}

// F2, F3, F4, Alt+F3 and Alt+F4 go to the caller's hook, which says what they do.
TEST_F(UiMenusTest, FunctionKeysGoToTheHook) {
  struct Case {
    uint8_t key;
    MenuAction action;
    int item;
    bool cancelled;
  } cases[] = {
      {key::F2, MenuAction::Choose, 2, false},
      {key::F4, MenuAction::Leave, 0, false},
      {key::AltF4, MenuAction::Cancel, 0, true},
  };
  for (const Case& c : cases) {
    Fill(3);
    uint8_t seen = 0;
    int seenItem = 0;
    console.Push(key::Down);
    console.Push(c.key);
    MenuResult r =
        ChoiceMenu(*s, "", {.style = MenuStyle::Lettered, .onKey = [&](uint8_t k, int item) {
                              seen = k;
                              seenItem = item;
                              return c.action;
                            }});
    EXPECT_EQ(seen, c.key);
    EXPECT_EQ(seenItem, 2);
    EXPECT_EQ(r.item, c.item) << int(c.key);
    EXPECT_EQ(r.cancelled, c.cancelled) << int(c.key);
    EXPECT_EQ(r.endKey, c.key);
    FreeMenuLines(*s);
  }

  // A hook that changes the items has them drawn again; without a hook the keys click.
  Fill(2);
  console.shots.clear();
  console.Push(key::F3);
  console.Push(key::F2);
  console.Push(key::Enter);
  console.ClearSounds();
  MenuResult r = ChoiceMenu(*s, "", {.onKey = [&](uint8_t k, int) {
    if (k != key::F3) return MenuAction::Click;
    s->screen.MenuLines[0] = "Xchg 01";
    return MenuAction::Stay;
  }});
  EXPECT_EQ(r.key, 'X');
  EXPECT_NE(ShotFindRow(1, " Xchg 01"), 0);
  EXPECT_EQ(console.Sounds(), std::vector<Sound>{Sound::Click});
  FreeMenuLines(*s);
}

// Title of 26 characters over a field of 10: box from column 25 to 56 on rows 9..11.
TEST_F(UiMenusTest, PromptBoxAsWideAsItsTitle) {
  FillPattern();
  auto before = s->video.Cells;
  std::string text;
  console.PushText("abc");
  console.Push(key::Enter);
  PromptResult r = PromptBox(*s, " A long prompt title here ", text,
                             {.width = 10, .maxLength = 20, .emptyCancels = true});
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.endKey, key::Enter);
  ASSERT_FALSE(console.shots.empty());
  size_t last = console.shots.size() - 1;
  EXPECT_EQ(ShotText(last, 9, 26, 30).find(" A long prompt title here "), 2u);
  EXPECT_EQ(console.shots[last].At(9, 26).Ch, 0xDA);
  EXPECT_EQ(console.shots[last].At(11, 55).Ch, 0xD9);
  EXPECT_EQ(ShotAttr(last, 10, 56), SlotAttr(Slot::DialogFill));
  EXPECT_EQ(ShotAttr(last, 10, 57), 8);  // shadow
  EXPECT_EQ(ShotText(last, 10, 28, 3), "abc");
  EXPECT_EQ(ShotAttr(last, 10, 28), SlotAttr(Slot::Entry));
  for (size_t i = 0; i < before.size(); ++i)
    if (static_cast<int>(i / 80) + 1 != s->prog.PanelBottomRow) {
      ASSERT_EQ(s->video.Cells[i], before[i]) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
    }
}

TEST_F(UiMenusTest, EmptyPromptAnswer) {
  for (bool emptyCancels : {true, false}) {
    std::string text;
    console.Push(key::Enter);
    PromptResult r = PromptBox(*s, " Name ", text,
                               {.width = 12,
                                .upperCase = true,
                                .emptyCancels = emptyCancels,
                                .placement = Placement::LeftHalf});
    EXPECT_EQ(text, "");
    EXPECT_EQ(r.cancelled, emptyCancels);
    EXPECT_EQ(s->input.Cancelled, emptyCancels);
  }
}

TEST_F(UiMenusTest, PromptInTheSecondSlotOverAnOpenMenu) {
  ASSERT_TRUE(OpenBox(*s, s->screen.MenuBox, {5, 5, 20, 8},
                      {.title = "Menu", .fill = 0x1E, .frame = 0x1F}));
  auto menuSaved = s->screen.MenuBox.Cells;
  std::string text = "x";
  console.Push(key::CtrlEnter);
  PromptResult r = PromptBox(*s, " Copy to ", text,
                             {.width = 40,
                              .maxLength = 80,
                              .secondSlot = true,
                              .upperCase = true,
                              .emptyCancels = true,
                              .ctrlEnterAsEnter = true,
                              .placement = Placement::RightHalf});
  EXPECT_TRUE(r.ctrlEnter);
  EXPECT_EQ(r.endKey, key::Enter);
  EXPECT_TRUE(s->screen.MenuBox.Open);
  EXPECT_EQ(s->screen.MenuBox.Cells, menuSaved);
  EXPECT_FALSE(s->screen.PromptBox2.Open);
  // Over the right half the box would start at column 38 and run off the screen; it
  // stands at 33 so that it ends by column 78. The hint sits on the bottom frame.
  const int x1 = 33;
  EXPECT_EQ(console.shots[0].At(9, x1 + 1).Ch, 0xDA);
  ASSERT_FALSE(console.shots.empty());
  // The key name and its words touch, told apart by colour only, as on the key bar.
  EXPECT_EQ(ShotText(0, 11, x1 + 2, 27), "^EnterCopy only newer files");
  EXPECT_EQ(ShotAttr(0, 11, x1 + 7), SlotAttr(Slot::HotLetter));
  EXPECT_EQ(ShotAttr(0, 11, x1 + 8), SlotAttr(Slot::MenuItem));
}

}  // namespace
}  // namespace pellmar::ui
