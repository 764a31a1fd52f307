// Tagging single entries, by pattern and by inverting; the operation set.
#include "panels/tags.hpp"

#include "panel_files_fixture.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {
namespace {

using V = std::vector<std::string>;

class TagsTest : public testing::PanelFilesTest {
 protected:
  // The sizes are 4, 2, 1 and 3 bytes, all different, so a byte total tells which files were
  // counted.
  void SetUp() override {
    MakeDir("C:\\T");
    MakeDir("C:\\T\\SUB.TXT");  // a directory that a pattern would match
    MakeFile("C:\\T\\A.TXT", "aaaa");
    MakeFile("C:\\T\\B.TXT", "bb");
    MakeFile("C:\\T\\C.DOC", "c");
    MakeFile("C:\\T\\README", "rrr");
    Load(1, "C:\\T\\");
  }
};

// No pattern is typed for the second dialog: Enter alone accepts what it offers, and that covers
// all four files.
TEST_F(TagsTest, StarDotStarTagsEveryFileButNoDirectoryAndUntagsThemAgain) {
  Type("*.*");
  Keys({ui::key::Enter});
  TagByPattern(*s, 1);
  EXPECT_TRUE(Saw(" Tag files "));
  EXPECT_EQ(Tagged(1), (V{"A.TXT", "B.TXT", "C.DOC", "README"}));
  EXPECT_EQ(s->panel[1].TagMask, "*.*");
  Keys({ui::key::Enter});
  UntagByPattern(*s, 1);
  EXPECT_TRUE(Saw(" Untag files "));
  EXPECT_TRUE(Tagged(1).empty());
}

// "*." matches a name without an extension. An empty answer is stored as "*.*", so TagMask holds
// the pattern that was applied and not the empty text.
TEST_F(TagsTest, PatternsTable) {
  struct Case {
    std::string pattern;
    V want;
  } cases[] = {
      {"*.TXT", {"A.TXT", "B.TXT"}},  // never the directory SUB.TXT
      {"?.DOC", {"C.DOC"}},
      {"README", {"README"}},
      {"*.", {"README"}},
      {"NOPE.*", {}},
      {"", {"A.TXT", "B.TXT", "C.DOC", "README"}},  // empty means *.*
  };
  for (const Case& c : cases) {
    // Tagging adds to the tags already set, so they are cleared before each case, and the mask of
    // the case before must not be offered again.
    for (auto& e : s->panel[1].Entries) e.Tagged = false;
    s->panel[1].TagMask.clear();
    Type(c.pattern);
    Keys({ui::key::Enter});
    TagByPattern(*s, 1);
    EXPECT_EQ(Tagged(1), c.want) << c.pattern;
    EXPECT_EQ(s->panel[1].TagMask, c.pattern.empty() ? "*.*" : c.pattern);
  }
}

TEST_F(TagsTest, UntagByPatternLeavesTheOthersAndEscChangesNothing) {
  for (auto& e : s->panel[1].Entries)
    if (!IsDirectory(e)) e.Tagged = true;
  // The result is the number of entries the pattern changed, here A.TXT and B.TXT.
  EXPECT_EQ(ApplyTagPattern(*s, 1, "*.TXT", false), 2);
  EXPECT_EQ(Tagged(1), (V{"C.DOC", "README"}));
  Type("*.DOC");
  Keys({ui::key::Esc});
  UntagByPattern(*s, 1);
  EXPECT_EQ(Tagged(1), (V{"C.DOC", "README"}));
  // The pattern typed before Esc is not kept either.
  EXPECT_EQ(s->panel[1].TagMask, "*.*");
}

// On a file the tag flips and the cursor moves to the next entry, so it has to be put back on
// A.TXT before the second call. On ".." and on a directory no tag is set.
TEST_F(TagsTest, InsTogglesFilesOnlyAndMovesDown) {
  CursorOn(1, "..");
  ToggleTag(*s, 1);
  EXPECT_TRUE(Tagged(1).empty());
  CursorOn(1, "SUB.TXT");
  ToggleTag(*s, 1);
  EXPECT_TRUE(Tagged(1).empty());
  CursorOn(1, "A.TXT");
  ToggleTag(*s, 1);
  EXPECT_EQ(Tagged(1), V{"A.TXT"});
  EXPECT_EQ(s->panel[1].Current, IndexOf(1, "B.TXT"));
  CursorOn(1, "A.TXT");
  ToggleTag(*s, 1);
  EXPECT_TRUE(Tagged(1).empty());
}

// Inverting leaves directories untagged. For panel 2 nothing is changed directly: the work is put
// off to the stuffed keys, and panel 1 keeps its tags.
TEST_F(TagsTest, InvertTagsActiveAndOtherPanel) {
  Tag(1, "A.TXT");
  InvertTags(*s, 1);
  EXPECT_EQ(Tagged(1), (V{"B.TXT", "C.DOC", "README"}));
  EXPECT_TRUE(s->panel[1].FullRedraw);
  InvertTags(*s, 2);
  EXPECT_EQ(Tagged(1), (V{"B.TXT", "C.DOC", "README"}));
  EXPECT_EQ(StuffedKeys(), "<202>*<202>");  // switch panels, the key, switch back
}

// Without tags the operation set is the entry under the cursor. With tags the bounds span the
// whole list, so a loop over them must still test each entry's tag. C.DOC under the cursor is then
// not counted: 4 + 3 = 7 bytes.
TEST_F(TagsTest, SummaryAndTheBoundsOfTheOperationSet) {
  CursorOn(1, "C.DOC");
  TagTotals t = TaggedSummary(*s, s->panel[1]);
  EXPECT_FALSE(t.Any);
  EXPECT_EQ(s->panels.RangeFirst, IndexOf(1, "C.DOC"));
  EXPECT_EQ(s->panels.RangeLast, IndexOf(1, "C.DOC"));
  Tag(1, "A.TXT");
  Tag(1, "README");
  t = TaggedSummary(*s, s->panel[1]);
  EXPECT_TRUE(t.Any);
  EXPECT_EQ(t.Count, 2);
  EXPECT_EQ(t.Bytes, 7);
  EXPECT_EQ(s->panels.RangeFirst, 1);
  EXPECT_EQ(s->panels.RangeLast, s->panel[1].Count);
}

}  // namespace
}  // namespace pellmar::panels
