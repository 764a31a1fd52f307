// The panel cursor: brief and full mode windows, column scrolling, paging and the ends.
#include <gtest/gtest.h>

#include "panels_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::testing {
namespace {

namespace key = ui::key;

class PanelsCursor : public PanelsTest {
 protected:
  // Panel 1 on a real directory of n files, in brief or full mode; 20 list rows.
  void Listing(int n, bool full) {
    MakeFiles("LIST", n);
    P(1).FullMode = full;
    P(1).Columns = full ? 1 : 3;
    P(1).EntryWidth = full ? 38 : 12;
    Show(1, "C:\\LIST\\");
  }
  // Runs the keys through the window from where the cursor stands; returns Current.
  int Press(std::initializer_list<int> keys) {
    for (int k : keys) {
      EXPECT_TRUE(panels::CursorCommand(P(1), k));
      Place(1);
    }
    return P(1).Current;
  }
  // The same after moving the cursor to entry `from` (scrolled there from the top).
  int After(int from, std::initializer_list<int> keys) {
    panels::MoveCursorTo(*s, 1, from);
    return Press(keys);
  }
};

TEST_F(PanelsCursor, BriefModeWithAPartialSecondColumn) {
  Listing(24, false);  // 24 files and ".." = 25 entries
  ASSERT_EQ(P(1).Count, 25);
  EXPECT_EQ(P(1).RowsPerColumn, 20);
  EXPECT_EQ(panels::MaxTop(P(1)), 1);
  // Column 2 holds entries 21-25, column 3 is empty.
  EXPECT_EQ(Text(3, 15, 12), "F0000020 TXT");
  EXPECT_EQ(Text(7, 15, 12), "F0000024 TXT");
  EXPECT_EQ(Text(8, 15, 12), "            ");
  EXPECT_EQ(Text(3, 28, 12), "            ");

  struct Case {
    int from;
    std::initializer_list<int> keys;
    int to;
  } cases[] = {
      {20, {key::Down}, 21}, {21, {key::Up}, 20},  {15, {key::Right}, 25}, {25, {key::Down}, 25},
      {22, {key::Left}, 2},  {5, {key::Left}, 1},  {1, {key::End}, 25},    {25, {key::Home}, 1},
      {3, {key::PgDn}, 25},  {25, {key::PgUp}, 1}, {1, {key::Up}, 1},      {5, {key::Right}, 25},
  };
  for (const Case& c : cases) EXPECT_EQ(After(c.from, c.keys), c.to) << "from " << c.from;
}

TEST_F(PanelsCursor, BriefModeFewEntriesFillOneColumn) {
  Listing(4, false);
  EXPECT_EQ(P(1).Count, 5);
  EXPECT_EQ(P(1).RowsPerColumn, 5);
  EXPECT_EQ(After(5, {key::Down}), 5);
  EXPECT_EQ(After(2, {key::Right}), 5);
}

TEST_F(PanelsCursor, BriefModeScrollsByWholeColumns) {
  Listing(99, false);
  ASSERT_EQ(P(1).Count, 100);
  EXPECT_EQ(panels::MaxTop(P(1)), 41);
  EXPECT_EQ(After(60, {key::Down}), 61);
  EXPECT_EQ(P(1).Top, 21);
  EXPECT_EQ(Text(3, 2, 12), "F0000020 TXT");  // entry 21 heads column 1
  EXPECT_EQ(Press({key::Left}), 41);
  EXPECT_EQ(Press({key::Left}), 21);
  EXPECT_EQ(Press({key::Left}), 1);  // scrolls back one column
  EXPECT_EQ(P(1).Top, 1);
  EXPECT_EQ(Press({key::Right}), 21);
  EXPECT_EQ(Press({key::Right}), 41);
  EXPECT_EQ(Press({key::Right}), 61);  // scrolls forward one column
  EXPECT_EQ(P(1).Top, 21);
  EXPECT_EQ(Press({key::Right}), 81);
  EXPECT_EQ(Press({key::Right}), 100);  // within the last column's worth: the end
  EXPECT_EQ(P(1).Top, 41);
  // Down on the last entry stays there.
  EXPECT_EQ(Press({key::Down}), 100);
  EXPECT_EQ(P(1).Top, 41);
  EXPECT_EQ(Press({key::Home, key::PgDn}), 41);
  EXPECT_EQ(P(1).Top, 41);
  EXPECT_EQ(Press({key::Up}), 40);
  EXPECT_EQ(P(1).Top, 21);
  EXPECT_EQ(Press({key::PgUp}), 20);
  EXPECT_EQ(P(1).Top, 1);
}

TEST_F(PanelsCursor, FullModePagingAndEnds) {
  Listing(29, true);  // 30 entries, 20 rows
  ASSERT_EQ(P(1).Count, 30);
  EXPECT_EQ(panels::MaxTop(P(1)), 11);
  EXPECT_EQ(After(5, {key::PgDn}), 15);
  EXPECT_EQ(P(1).Top, 11);
  EXPECT_EQ(After(5, {key::PgDn, key::PgDn}), 30);  // at the end: to the last entry
  EXPECT_EQ(After(15, {key::Left}), 1);
  EXPECT_EQ(After(15, {key::Right}), 30);
  EXPECT_EQ(After(20, {key::Down}), 21);
  EXPECT_EQ(P(1).Top, 2);
  EXPECT_EQ(Text(3, 2, 12), "F0000001 TXT");  // scrolled one line
  EXPECT_EQ(After(30, {key::Down}), 30);
  EXPECT_EQ(After(5, {key::PgDn, key::PgUp}), 5);
  EXPECT_EQ(Press({key::PgUp}), 1);
}

TEST_F(PanelsCursor, WindowOfAShorterListStaysFull) {
  Listing(29, true);
  After(1, {key::End});
  ASSERT_EQ(P(1).Top, 11);
  // The list shrinks under a window that stood at its end.
  P(1).Count = 22;
  P(1).Entries.resize(22);
  P(1).Current = 22;
  Place(1);
  EXPECT_EQ(P(1).Top, 3);
  EXPECT_EQ(P(1).Row, 20);
}

}  // namespace
}  // namespace pellmar::testing
