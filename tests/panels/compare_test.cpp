// Comparing the two panels: newer-or-missing and duplicates.
#include "panels/compare.hpp"

#include <fstream>

#include "panel_files_fixture.hpp"
#include "platform/keys.hpp"

namespace pellmar::panels {
namespace {

using V = std::vector<std::string>;
using platform::DosDateTime;

class CompareTest : public testing::PanelFilesTest {
 protected:
  // Files and times are set before the panels are loaded, so that the lists show them. NEW.TXT is
  // newer on the left although its month, day and hour are lower there, so the year has to decide
  // first. OLD.TXT differs by two seconds, the smallest step a DOS time can hold. The directory
  // SAME is on both sides to show that directories are not tagged.
  void SetUp() override {
    MakeDir("C:\\L");
    MakeDir("D:\\R");
    MakeDir("C:\\L\\SAME");
    MakeDir("D:\\R\\SAME");
    // Left: SAME.TXT (equal), NEW.TXT (newer here), OLD.TXT (older here), ONLY.L.
    for (const char* n : {"SAME.TXT", "NEW.TXT", "OLD.TXT", "ONLY.L"})
      MakeFile(std::string("C:\\L\\") + n, "l");
    for (const char* n : {"SAME.TXT", "NEW.TXT", "OLD.TXT", "ONLY.R"})
      MakeFile(std::string("D:\\R\\") + n, "r");
    SetTime("C:\\L\\SAME.TXT", {1999, 1, 1, 10, 0, 0});
    SetTime("D:\\R\\SAME.TXT", {1999, 1, 1, 10, 0, 0});
    SetTime("C:\\L\\NEW.TXT", {2001, 1, 1, 10, 0, 0});
    SetTime("D:\\R\\NEW.TXT", {2000, 12, 31, 23, 0, 0});
    SetTime("C:\\L\\OLD.TXT", {1999, 1, 1, 9, 0, 0});
    SetTime("D:\\R\\OLD.TXT", {1999, 1, 1, 9, 0, 2});
    Load(1, "C:\\L\\");
    Load(2, "D:\\R\\");
  }
};

TEST_F(CompareTest, NewerOrMissingTagsBothWays) {
  Tag(1, "SAME.TXT");  // earlier tags are replaced
  // False asks for newer or missing files, true for duplicates. SAME.TXT has equal times, so its
  // earlier tag must be gone afterwards.
  ComparePanels(*s, false);
  EXPECT_EQ(Tagged(1), (V{"NEW.TXT", "ONLY.L"}));
  EXPECT_EQ(Tagged(2), (V{"OLD.TXT", "ONLY.R"}));
}

TEST_F(CompareTest, DuplicatesTagFilesInBothButNoDirectory) {
  ComparePanels(*s, true);
  // Duplicates go by name alone: different times and contents do not matter.
  EXPECT_EQ(Tagged(1), (V{"NEW.TXT", "OLD.TXT", "SAME.TXT"}));
  EXPECT_EQ(Tagged(2), (V{"NEW.TXT", "OLD.TXT", "SAME.TXT"}));
}

TEST_F(CompareTest, IdenticalAndEmptyPanels) {
  Load(2, "C:\\L\\");
  ComparePanels(*s, false);
  EXPECT_TRUE(Tagged(1).empty());
  EXPECT_TRUE(Tagged(2).empty());
  MakeDir("D:\\EMPTY");
  Load(2, "D:\\EMPTY\\");
  ComparePanels(*s, false);
  // Against an empty panel every file on the left counts as missing there, but the directory SAME
  // stays untagged.
  EXPECT_EQ(Tagged(1), (V{"NEW.TXT", "OLD.TXT", "ONLY.L", "SAME.TXT"}));
}

// Long host names get the same short alias in each directory, and names that differ only
// in case are different files: neither is the same file as its namesake over there.
TEST_F(CompareTest, SameShortNameButOtherHostFileIsNoNamesake) {
  MakeDir("C:\\A");
  MakeDir("D:\\B");
  std::ofstream(Host("C:\\A") / "Report 2024.docx") << "l";
  std::ofstream(Host("D:\\B") / "Report 2025.docx") << "r";
  std::ofstream(Host("C:\\A") / "notes.txt") << "l";
  std::ofstream(Host("D:\\B") / "NOTES.TXT") << "r";
  std::ofstream(Host("C:\\A") / "Same Long Name.txt") << "l";
  std::ofstream(Host("D:\\B") / "Same Long Name.txt") << "r";
  // Equal times keep this true pair out of the newer-or-missing result further down.
  for (const char* f : {"C:\\A\\SAMELO~1.TXT", "D:\\B\\SAMELO~1.TXT"})
    SetTime(f, {1999, 1, 1, 10, 0, 0});
  Load(1, "C:\\A\\");
  Load(2, "D:\\B\\");
  // The test proves something only if the short names agree, so it stops here if they do not.
  ASSERT_EQ(Names(1), Names(2));  // REPORT~1.DOC, NOTES.TXT, SAMELO~1.TXT on both sides
  ComparePanels(*s, true);
  EXPECT_EQ(Tagged(1), (V{"SAMELO~1.TXT"}));
  EXPECT_EQ(Tagged(2), (V{"SAMELO~1.TXT"}));
  ComparePanels(*s, false);
  EXPECT_EQ(Tagged(1), (V{"NOTES.TXT", "REPORT~1.DOC"}));
  EXPECT_EQ(Tagged(2), (V{"NOTES.TXT", "REPORT~1.DOC"}));
}

TEST_F(CompareTest, RefusedWithError501WhenTheOtherPanelShowsNoList) {
  s->panels.StatusMode = true;
  // The key is queued beforehand because the error message waits for one inside the call.
  console.Push(key::Enter);
  ComparePanels(*s, false);
  EXPECT_TRUE(Saw("Unable to do with other panel's state"));
  EXPECT_TRUE(Tagged(1).empty());
  s->panels.StatusMode = false;
  // The second reason for a refusal: a hidden panel, with the status mode switched off again so
  // that it cannot be the cause.
  s->panel[2].Visible = false;
  console.Push(key::Enter);
  ComparePanels(*s, true);
  EXPECT_TRUE(Tagged(1).empty());
}

}  // namespace
}  // namespace pellmar::panels
