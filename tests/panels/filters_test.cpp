// Extension patterns, extension classes and the filter dialog.
#include "panels/filters.hpp"

#include "panel_files_fixture.hpp"
#include "panels/display.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::panels {
namespace {

// A "?" accepts all that follows, even nothing: "TXT" matches "?" and "D" matches "D?". Case and
// blanks after the pattern do not count, and only the first three characters of the extension are
// compared, so "TXTX" matches "TXT". An empty pattern matches only an empty extension.
TEST(FiltersMatch, ExtensionPatterns) {
  struct Case {
    const char* ext;
    const char* pattern;
    bool want;
  } cases[] = {
      {"WK1", "WK*", true}, {"WKS", "WK*", true}, {"WQ1", "WK*", false}, {"DOC", "D?", true},
      {"D", "D?", true},    {"", "D?", false},    {"TXT", "*", true},    {"", "*", true},
      {"TXT", "?", true},   {"TXT", "TXT", true}, {"TXT", "TX", false},  {"TX", "TXT", false},
      {"DB", "DB ", true},  {"DBF", "DB", false}, {"doc", "DOC", true},  {"TXTX", "TXT", true},
      {"", "", true},       {"A", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionMatches(c.ext, c.pattern), c.want) << c.ext << " ~ " << c.pattern;
}

TEST(FiltersMatch, BuiltInClassSets) {
  auto sets = BuiltInFilterSets();
  using A = std::array<std::string, 16>;
  // Slots not listed here are empty strings, so comparing whole arrays also proves that the
  // built-in sets hold nothing more.
  A w{"DOC", "TXT", "WPS", "WRI", "SAM", "WS7"}, d{"DBF", "DB", "RBF", "RXD", "DTF", "WDB"},
      ss{"WK*", "WR1", "WQ1", "XLS", "VPP", "LCD"},
      g{"PIC", "PCX", "TIF", "GIF", "BMP", "WMF", "ICO", "CLP", "DRW", "GRF", "WPG", "WPB"},
      c{"ZIP", "LZH", "ARJ", "PAK", "ARC", "ZOO"};
  EXPECT_EQ(sets[0], w);
  EXPECT_EQ(sets[1], d);
  EXPECT_EQ(sets[2], ss);
  EXPECT_EQ(sets[3], g);
  EXPECT_EQ(sets[4], c);
  EXPECT_EQ(sets[5], A{});
  EXPECT_EQ(sets[6], A{});
}

// The text is changed in place: a final "?" becomes "*", and a lone "*" becomes empty, which
// stands for no filter. A wildcard anywhere but at the end is refused.
TEST(FiltersMatch, NormalisingTypedFilters) {
  struct Case {
    std::string in, out;
    bool ok;
  } cases[] = {{"D?", "D*", true}, {"?B", "*B", false}, {"*", "", true},       {"TXT", "TXT", true},
               {"T*", "T*", true}, {"*X", "*X", false}, {"A??", "A*?", false}, {"", "", true}};
  for (Case c : cases) {
    std::string t = c.in;
    EXPECT_EQ(NormaliseFilterExt(t), c.ok) << c.in;
    // For a refused filter the changed text has no meaning to the caller, so it is not compared.
    if (c.ok) {
      EXPECT_EQ(t, c.out) << c.in;
    }
  }
}

class FiltersTest : public testing::PanelFilesTest {
 protected:
  void SetUp() override {
    // The class lists have to be built from the settings before a listing can be filtered by
    // class.
    BuildExtensionClasses(*s);
    MakeDir("C:\\W");
    for (const char* n : {"GO.EXE", "RUN.COM", "A.BAT", "NOTE.DOC", "DATA.DBF", "SHEET.WK1",
                          "PIC.GIF", "PACK.ZIP", "FOO", "DRAFT.DOT", "X.BAK"})
      MakeFile(std::string("C:\\W\\") + n, "x");
    MakeDir("C:\\W\\SUB.DIR");
  }
  // Each call reads the directory again, so the result follows the filter in force at that moment.
  // Directories are left out, as filters do not apply to them.
  std::vector<std::string> FilesShown() {
    Load(1, "C:\\W\\");
    std::vector<std::string> r;
    for (const auto& e : s->panel[1].Entries)
      if (!IsDirectory(e)) r.push_back(PlainName(e));
    return r;
  }
  using V = std::vector<std::string>;
};

TEST_F(FiltersTest, EachClassShowsItsFilesAndNoFileWithoutExtension) {
  // The classes are not built again after this change, so the 'M' case below passes only if the
  // listing takes the set as it is now.
  s->settings.FilterSets[5][0] = "BAK";  // the Misc set, changed after start-up
  struct Case {
    char letter;
    V want;
  } cases[] = {
      {'E', {"A.BAT", "GO.EXE", "RUN.COM"}},
      {'W', {"NOTE.DOC"}},
      {'D', {"DATA.DBF"}},
      {'S', {"SHEET.WK1"}},
      {'G', {"PIC.GIF"}},
      {'C', {"PACK.ZIP"}},
      {'M', {"X.BAK"}},
      {'O', {}},
  };
  // All cases share this marker and differ only in FilterClass. The 'O' set is empty and must show
  // nothing, not even FOO: an empty pattern matches an empty extension, so the unused slots of a
  // set must not be tried.
  s->panel[1].FilterKind = "\xFF";
  for (const Case& c : cases) {
    s->panels.FilterClass = c.letter;
    EXPECT_EQ(FilesShown(), c.want) << c.letter;
  }
  // Directories stay whatever the filter.
  EXPECT_GT(IndexOf(1, "SUB.DIR"), 0);
}

TEST_F(FiltersTest, DialogSetsAnExtensionFilterAndReloads) {
  // The dialog reads its keys from the queue, so the whole conversation is put there before it is
  // called.
  Keys({'F'});
  Type("d?");
  Keys({ui::key::Enter});
  FilterDialog(*s, 1);
  EXPECT_TRUE(Saw("Filter files?"));
  EXPECT_EQ(s->panel[1].FilterKind, "D*");
  EXPECT_EQ(s->panels.FilterClass, 'F');
  // The dialog does not read the directory itself. It raises these flags, and the main loop does
  // the reload.
  EXPECT_TRUE(s->loop.ReloadActive);
  EXPECT_TRUE(s->loop.EndRequest);
  EXPECT_EQ(FilesShown(), (V{"DATA.DBF", "DRAFT.DOT", "NOTE.DOC"}));
}

TEST_F(FiltersTest, BadPatternIsRefusedWithError23AndLeavesTheFilter) {
  // The dialog offers the present extension for editing, which is why three Del keys are needed
  // below before the new text is typed.
  s->panel[1].FilterKind = s->panel[1].FilterExt = "DOC";
  Keys({'F'});
  // Clear the offered text, then type the bad pattern.
  Keys({ui::key::Home, ui::key::Del, ui::key::Del, ui::key::Del});
  Type("?B");
  // The first Enter confirms the pattern and the second one closes the error message.
  Keys({ui::key::Enter, ui::key::Enter});
  FilterDialog(*s, 1);
  EXPECT_TRUE(Saw("'*' or '?' must be last character in filter"));
  EXPECT_EQ(s->panel[1].FilterKind, "DOC");
  EXPECT_FALSE(s->loop.ReloadActive);
}

TEST_F(FiltersTest, ClassForTheOtherPanelAndAllClearsIt) {
  s->prog.ActivePanel = 2;
  s->prog.OtherPanel = 1;
  Keys({'E'});
  FilterDialog(*s, 1);
  EXPECT_EQ(s->panel[1].FilterKind, "\xFF");
  EXPECT_EQ(s->panels.FilterClass, 'E');
  // Panel 1 is not the active one here, so its reload is not requested through ReloadActive but
  // through queued keys, with Ctrl-R between two presses of the same key.
  EXPECT_EQ(StuffedKeys(), "<202><c-r><202>");
  EXPECT_EQ(FilesShown(), (V{"A.BAT", "GO.EXE", "RUN.COM"}));

  Keys({'A'});
  FilterDialog(*s, 1);
  EXPECT_EQ(s->panel[1].FilterKind, "");
  EXPECT_EQ(FilesShown().size(), 11u);

  Keys({ui::key::Esc});
  FilterDialog(*s, 1);
  // Esc changes nothing, so the class is still the 'A' chosen before.
  EXPECT_EQ(s->panels.FilterClass, 'A');
}

// FilterClass is one value for both panels, so a choice for panel 2 could change what panel 1
// shows. Only the choice of another class may do that.
TEST_F(FiltersTest, AClassFilterKeepsItsClassWhenTheOtherPanelChoosesNoClass) {
  Keys({'W'});
  FilterDialog(*s, 1);
  ASSERT_EQ(FilesShown(), (V{"NOTE.DOC"}));
  s->prog.ActivePanel = 2;
  s->prog.OtherPanel = 1;
  auto label = [&] {
    // Draws the information line afresh and reads the start of the row above the bottom frame,
    // where the name of the class stands after the count.
    DrawInfoLine(*s, 1);
    std::string row;
    for (int c = 2; c <= 13; ++c)
      row += static_cast<char>(s->video.At(s->prog.PanelBottomRow - 1, c).Ch);
    return row;
  };
  // "All" and an extension filter for panel 2 leave panel 1 on its word processor files.
  Keys({'A'});
  FilterDialog(*s, 2);
  EXPECT_EQ(FilesShown(), (V{"NOTE.DOC"}));
  EXPECT_NE(label().find(" WPs"), std::string::npos) << label();
  Keys({'F'});
  Type("BAK");
  Keys({ui::key::Enter});
  FilterDialog(*s, 2);
  EXPECT_EQ(s->panel[2].FilterKind, "BAK");
  EXPECT_EQ(FilesShown(), (V{"NOTE.DOC"}));
  EXPECT_NE(label().find(" WPs"), std::string::npos) << label();
  // A class chosen for panel 2 is the class of both.
  Keys({'C'});
  FilterDialog(*s, 2);
  EXPECT_EQ(FilesShown(), (V{"PACK.ZIP"}));
}

TEST_F(FiltersTest, MenuShowsTheMiscAndOtherSets) {
  s->settings.FilterSets[5] = {"BAK", "TMP"};
  s->settings.FilterSets[6] = {"$$$"};
  // The sets were changed after SetUp had built the classes, so they are built again before the
  // menu shows them.
  BuildExtensionClasses(*s);
  Keys({ui::key::Esc});
  FilterDialog(*s, 1);
  EXPECT_TRUE(Saw("Misc (BAK TMP)"));
  EXPECT_TRUE(Saw("Other ($$$)"));
  EXPECT_EQ(ClassName('G'), "Pics");
}

}  // namespace
}  // namespace pellmar::panels
