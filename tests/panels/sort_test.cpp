// Sort orders of a panel list and the sort dialog.
#include "panels/sort.hpp"

#include <algorithm>
#include <random>

#include "panel_files_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {
namespace {

using platform::DosDateTime;
using platform::PackTime;

// The class is chosen by the first character: 'Z' and the '.' of ".." lie above '-' and get a
// blank, "-TMP" gets '/'. The cast keeps characters from 0x80 up from comparing as negative
// numbers, which would give them '/' where char is signed.
FileEntry Dir(const std::string& name, uint32_t time = PackTime({1999, 1, 1})) {
  FileEntry e;
  e.Key = MakeKey(std::string(1, static_cast<unsigned char>(name[0]) > '-' ? ' ' : '/') + name);
  e.Attr = 0x10;
  e.Time = time;
  return e;
}

// Files carry FileClass in front of the name, which places them after both kinds of directory in
// key order.
FileEntry File(const std::string& name, int32_t size, const DosDateTime& t, uint16_t attr) {
  FileEntry e;
  e.Key = MakeKey(std::string(1, FileClass) + name);
  e.Size = size;
  e.Time = PackTime(t);
  e.Attr = attr;
  return e;
}

// The entries are out of order for every sorting key, and two files share the size 300, so that
// the tie is put to the test.
std::vector<FileEntry> Sample() {
  return {File("README.TXT", 300, {1995, 6, 1}, 0x20), Dir("-TMP"),
          File("A", 50, {1990, 1, 1}, 0x21),           Dir("ZOO"),
          File("B.C", 300, {2000, 2, 2}, 0x01),        Dir("..", PackTime({1980, 1, 1})),
          File("Z.BAT", 10, {1985, 3, 3}, 0x06)};
}

// The list is taken by value, so each call sorts a fresh copy. Count is set by hand because a
// panel keeps it beside Entries, and the two must agree.
std::vector<std::string> SortedNames(std::vector<FileEntry> v, char key) {
  ::pellmar::platform::ScriptedConsole console;
  Session s(console, "");
  PanelState p;
  p.Entries = std::move(v);
  p.Count = static_cast<int>(p.Entries.size());
  p.SortKey = key;
  SortEntries(s, p);
  std::vector<std::string> names;
  for (const auto& e : p.Entries) names.push_back(PlainName(e));
  return names;
}

// Directories lead under the five real orders, with -TMP after ZOO because of its class '/'. 'U'
// means unsorted: the sample comes back exactly as it went in, with ".." still in sixth place.
TEST(SortOrders, EachKeyOrdersDirectoriesFirst) {
  using V = std::vector<std::string>;
  struct Case {
    char key;
    V want;
  } cases[] = {
      {'F', {"..", "ZOO", "-TMP", "A", "B.C", "README.TXT", "Z.BAT"}},
      // A space sorts low: the file without extension comes first.
      {'E', {"..", "ZOO", "-TMP", "A", "Z.BAT", "B.C", "README.TXT"}},
      // Equal sizes are ordered by name.
      {'S', {"..", "ZOO", "-TMP", "Z.BAT", "A", "B.C", "README.TXT"}},
      {'D', {"..", "ZOO", "-TMP", "Z.BAT", "A", "README.TXT", "B.C"}},
      // Files by the attribute's decimal text, greatest first: "6", "33", "32", "1".
      {'A', {"..", "ZOO", "-TMP", "Z.BAT", "A", "README.TXT", "B.C"}},
      {'U', {"README.TXT", "-TMP", "A", "ZOO", "B.C", "..", "Z.BAT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortedNames(Sample(), c.key), c.want) << c.key;
}

// ".." carries its directory's own time, which on a host file system changes with every
// entry made there, or none at all for the pseudo entry: by date it still comes first,
// so that it stays where up-one-directory looks for it.
TEST(SortOrders, ParentComesFirstByDateWhateverItsTime) {
  // One time is later than both directories' and the other is the pseudo entry's. OLD and ZOO
  // still change places by date, so the exception covers the parent entry and nothing else.
  for (uint32_t parentTime : {PackTime({2026, 12, 24, 22, 0, 0}), ParentTime}) {
    std::vector<FileEntry> v = {Dir("ZOO", PackTime({1999, 1, 1})), Dir("..", parentTime),
                                Dir("OLD", PackTime({1985, 1, 1}))};
    EXPECT_EQ(SortedNames(v, 'D'), (std::vector<std::string>{"..", "OLD", "ZOO"})) << parentTime;
  }
}

// Each order is a plain comparison of strings made of the class, the sorting value and the whole
// key. The class in front keeps directories before files, the key at the end settles ties by name.
// The extension is taken with the blank before it.
TEST(SortOrders, ComparisonStrings) {
  FileEntry f = File("AB.TXT", 1234, {1980, 1, 1}, 0x20);
  EXPECT_EQ(SortString(f, 'F'), f.Key);
  EXPECT_EQ(SortString(f, 'E'), "\xFE TXT" + f.Key);
  // Sizes are padded to 11 digits so that comparing text gives the order of the numbers; without
  // the zeros "50" would come after "300". A 32-bit value has at most ten digits, so it fits.
  EXPECT_EQ(SortString(f, 'S'),
            "\xFE"
            "00000001234" +
                f.Key);
  EXPECT_EQ(SortString(f, 'D'),
            "\xFE"
            "00002162688" +
                f.Key);  // 1-1-1980 packs to 0x00210000
  // The attribute has no padding, so its order is that of text: "6" is greater than "33".
  EXPECT_EQ(SortString(f, 'A'),
            "\xFE"
            "32" +
                f.Key);
}

// At most 5 * 40 = 200 name stems and four sizes are spread over 800 entries, so equal and even
// identical keys are common. The fixed seed makes a failure repeatable.
TEST(SortOrders, LargeListsWithManyEqualKeysComeOutOrdered) {
  std::mt19937 rng(7);
  std::vector<FileEntry> v;
  for (int i = 0; i < 800; ++i) {
    std::string name =
        std::string(1, static_cast<char>('A' + rng() % 5)) + std::to_string(rng() % 40);
    if (rng() % 3 == 0) name += "." + std::string(1, static_cast<char>('A' + rng() % 3));
    FileEntry e = rng() % 7 == 0 ? Dir(name)
                                 : File(name, static_cast<int32_t>(rng() % 4),
                                        {static_cast<int>(1980 + rng() % 3), 1, 1},
                                        static_cast<uint16_t>((rng() % 2) ? 0x20 : 0x21));
    v.push_back(e);
  }
  ::pellmar::platform::ScriptedConsole console;
  Session s(console, "");
  // 'U' is left out, as it promises no order that could be checked.
  for (char key : std::string("FESDA")) {
    PanelState p;
    p.Entries = v;
    p.Count = static_cast<int>(v.size());
    p.SortKey = key;
    SortEntries(s, p);
    ASSERT_EQ(p.Entries.size(), v.size());
    // No entry may be less than the one before it. Asked this way round, equal neighbours pass.
    for (size_t i = 1; i < p.Entries.size(); ++i)
      ASSERT_FALSE(SortLess(p.Entries[i], p.Entries[i - 1], key)) << key << " at " << i;
    // Nothing lost or duplicated.
    std::vector<std::string> a, b;
    // Class, size and key stand for an entry here. Both lists are sorted before the comparison, so
    // it finds a lost or doubled entry and not a different order.
    for (const auto& e : v) a.push_back(SortString(e, 'S'));
    for (const auto& e : p.Entries) b.push_back(SortString(e, 'S'));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << key;
  }
}

class SortDialogTest : public testing::PanelFilesTest {
 protected:
  // The files come in a different order under each key: A, B, C by name, B, C, A by extension and
  // A, C, B by size, so a wrong key cannot pass unseen.
  void SetUp() override {
    MakeDir("C:\\SUB");
    MakeFile("C:\\SUB\\B.AAA", "12345");
    MakeFile("C:\\SUB\\A.ZZZ", "1");
    MakeFile("C:\\SUB\\C.MMM", "123");
    Load(1, "C:\\SUB\\");
  }
};

// With false as the last argument no menu opens and the key flips between 'F' and 'E'. C.MMM moves
// from fourth to third place, and Current has to move with it.
TEST_F(SortDialogTest, CtrlSSwitchesBetweenNameAndExtensionKeepingTheCursorEntry) {
  CursorOn(1, "C.MMM");
  SortDialog(*s, 1, false);
  EXPECT_EQ(s->panel[1].SortKey, 'E');
  EXPECT_EQ(Names(1), (std::vector<std::string>{"..", "B.AAA", "C.MMM", "A.ZZZ"}));
  EXPECT_EQ(s->panel[1].Current, IndexOf(1, "C.MMM"));
  EXPECT_EQ(StuffedKeys(), "<esc>");
  SortDialog(*s, 1, false);
  EXPECT_EQ(s->panel[1].SortKey, 'F');
  EXPECT_EQ(Names(1), (std::vector<std::string>{"..", "A.ZZZ", "B.AAA", "C.MMM"}));
}

TEST_F(SortDialogTest, MenuChoosesAKeyAndUnsortedAsksForARescan) {
  Type("S");
  SortDialog(*s, 1, true);
  EXPECT_TRUE(Saw("Sort files?"));
  EXPECT_EQ(s->panel[1].SortKey, 'S');
  EXPECT_EQ(Names(1), (std::vector<std::string>{"..", "A.ZZZ", "C.MMM", "B.AAA"}));
  // Keys stuffed by the first choice would otherwise be mixed with those of the second.
  s->input.Stuffed.clear();
  Type("U");
  SortDialog(*s, 1, true);
  EXPECT_EQ(s->panel[1].SortKey, 'U');
  // Sorting has overwritten the directory's own order, so it can come back only by reading the
  // directory again; the stuffed key asks for that.
  EXPECT_EQ(StuffedKeys(), "<c-r>");
}

TEST_F(SortDialogTest, EscChangesNothingAndTheOtherPanelGetsStuffedKeys) {
  Keys({ui::key::Esc});
  SortDialog(*s, 1, true);
  EXPECT_EQ(s->panel[1].SortKey, 'F');
  EXPECT_TRUE(s->input.Stuffed.empty());

  // The new sort key is stored at once for panel 2, and the redraw is left to the stuffed keys.
  Load(2, "C:\\SUB\\");
  SortDialog(*s, 2, false);
  EXPECT_EQ(s->panel[2].SortKey, 'E');
  EXPECT_EQ(StuffedKeys(), "<202><esc><202>");  // switch panels, the key, switch back
}

// A list that holds just the placeholder has nothing to sort: the key stays 'F' and a click is
// heard.
TEST_F(SortDialogTest, RefusedOnThePlaceholderAndForTheOtherPanelInBrowseMode) {
  MakeDir("C:\\EMPTY");
  auto& p = s->panel[1];
  p.Path = "C:\\";
  p.Entries.clear();
  FileEntry ph;
  ph.Key = std::string(13, ' ');
  ph.Attr = 0x10;
  ph.Time = PlaceholderTime;
  p.Entries.push_back(ph);
  p.Count = 1;
  p.Current = 1;
  SortDialog(*s, 1, false);
  EXPECT_EQ(p.SortKey, 'F');
  EXPECT_TRUE(Beeped(platform::Sound::Click));

  // In browse mode the other panel is refused too, so its key does not change although its list
  // has files.
  Load(2, "C:\\SUB\\");
  s->panels.BrowseMode = true;
  SortDialog(*s, 2, false);
  EXPECT_EQ(s->panel[2].SortKey, 'F');
}

}  // namespace
}  // namespace pellmar::panels
