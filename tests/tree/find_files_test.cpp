// Find files and the last found list through the whole program on real temporary drives:
// the pattern's 8.3 form, the search by name and by text, the ignored directories, the
// notes when nothing is found, the cut at 1,000 files, the pick list and its list file.
#include <sys/stat.h>

#include "tree/tree_fixture.hpp"

namespace pellmar::tree_test {
namespace {

using FindTest = ProgramTest;

TEST_F(FindTest, ByNameTheChosenFileBecomesThePanelCursor) {
  MakeFile("src/util/longfile.tex", "a");
  MakeFile("src/other.tex", "b");
  MakeFile("top.txt", "c");
  // LONGFILENA.* (the most the prompt holds) is searched as LONGFILE.*.
  Keys("<c-z>LONGFILENA.*<enter><enter><enter>");
  Run();
  EXPECT_TRUE(Asked("C:\\SRC\\UTIL\\LONGFILE.TEX"));
  EXPECT_FALSE(Asked("C:\\SRC\\OTHER.TEX"));
  EXPECT_EQ(s->panels.FindPattern, "LONGFILE.*");
  EXPECT_EQ(s->ActiveP().Path, "C:\\SRC\\UTIL\\");
  const auto& p = s->ActiveP();
  ASSERT_GE(p.Current, 1);
  EXPECT_EQ(panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]), "LONGFILE.TEX");
}

TEST_F(FindTest, TextSearchIsCaseSensitiveAndSpansBlocks) {
  MakeFile("a/lower.h", "xx abc yy");
  MakeFile("a/upper.h", "xx ABC yy");
  MakeFile("a/lower.c", "abc");
  // The text straddles the first two reading blocks of the search.
  MakeFile("b/seam.h", std::string((1 << 20) - 2, 'z') + "abc" + std::string(100, 'z'));
  // A FIFO named like a header is never opened (it would block the search).
  ASSERT_EQ(mkfifo(H("a/pipe.h").c_str(), 0644), 0);
  Keys("<a-f7>*.H<enter>abc<enter><esc>");
  Run();
  EXPECT_TRUE(Asked("C:\\A\\LOWER.H"));
  EXPECT_TRUE(Asked("C:\\B\\SEAM.H"));
  EXPECT_FALSE(Asked("C:\\A\\UPPER.H"));
  EXPECT_FALSE(Asked("C:\\A\\LOWER.C"));
  EXPECT_TRUE(Asked("\"*.H\""));  // the pattern is the list's title
}

TEST_F(FindTest, NothingFoundNotesAndBadPatterns) {
  MakeFile("a/one.txt", "hello");
  Keys("<c-z>*.XYZ<enter><enter><enter>");        // by name
  Keys("<c-z>*.TXT<enter>absent<enter><enter>");  // by text
  Keys("<c-z>C:*.TXT<enter><enter>");             // error 22
  Run();
  EXPECT_TRUE(Asked("No C:\\*.XYZ"));
  EXPECT_TRUE(Asked("No \"absent\" found in C:\\*.TXT"));
  EXPECT_TRUE(Asked("Unable to find; cannot use  ':' or '\\'"));
}

TEST_F(FindTest, IgnoredDirectoriesOnlyWithCtrlZ) {
  WriteConfig([](config::Settings& st) { st.IgnoredDirectories[0] = "\\TMP"; });
  MakeFile("tmp/inner/hidden.dat", "x");
  MakeFile("keep/shown.dat", "x");
  Keys("<c-z>*.DAT<enter><enter><esc>");
  Run();
  EXPECT_TRUE(Asked("C:\\KEEP\\SHOWN.DAT"));
  EXPECT_FALSE(Asked("HIDDEN.DAT"));
  console.shots.clear();
  Keys("<a-f7>*.DAT<enter><enter><esc>");
  Run();
  EXPECT_TRUE(Asked("C:\\TMP\\INNER\\HIDDEN.DAT"));
}

TEST_F(FindTest, ListIsCutAt1000AndKeptInTheListFile) {
  for (int i = 0; i < 1200; ++i) MakeFile("bak/f" + std::to_string(i) + ".bak", "");
  Keys("<c-z>*.BAK<enter><enter><down><down><esc>");
  Run();
  EXPECT_TRUE(Asked("1000.."));
  std::string list = ReadHost(H("pellmar.lst"));
  // Line 1 is the position, then 1,000 paths without the menu's letters.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1001);
  EXPECT_EQ(list.substr(list.find('\n') + 1, 7), "C:\\BAK\\");
}

TEST_F(FindTest, LastListWithoutAndWithAList) {
  Keys("?");
  Run();
  EXPECT_FALSE(Asked("Found files"));
  bool clicked = false;
  for (auto snd : console.Sounds()) clicked = clicked || snd == platform::Sound::Click;
  EXPECT_TRUE(clicked);
  // A list file left by an earlier search is shown again, on its remembered line.
  MakeFile("d/x.txt", "1");
  MakeFile("d/y.txt", "2");
  MakeFile("PELLMAR.LST", "2\r\nC:\\D\\X.TXT\r\nC:\\D\\Y.TXT\r\n");
  Keys("?<enter>");
  Run();
  EXPECT_EQ(s->ActiveP().Path, "C:\\D\\");
  const auto& p = s->ActiveP();
  EXPECT_EQ(panels::PlainName(p.Entries[static_cast<size_t>(p.Current - 1)]), "Y.TXT");
  // A damaged list file is no list.
  MakeFile("PELLMAR.LST", std::string("\xFF\x00garbage\r\n", 10));
  console.ClearSounds();
  Keys("?");
  Run();
  clicked = false;
  for (auto snd : console.Sounds()) clicked = clicked || snd == platform::Sound::Click;
  EXPECT_TRUE(clicked);
}

TEST_F(FindTest, ChoiceWhoseDirectoryIsGoneLeavesThePanel) {
  // The list outlives what it names: a directory removed since, a drive not there.
  MakeFile("d/x.txt", "1");
  MakeFile("top.txt", "2");
  MakeFile("PELLMAR.LST", "1\r\nC:\\GONE\\X.TXT\r\nQ:\\X.TXT\r\nC:\\D\\X.TXT\r\nC:\\TOP.TXT\r\n");
  for (const char* choice : {"a", "b"}) {
    Keys(std::string("?") + choice + "<esc>");
    Run();
    EXPECT_TRUE(Asked("Unable to find directory")) << choice;
    EXPECT_EQ(s->ActiveP().Path, "C:\\") << choice;
  }
  for (const char* choice : {"c", "d"}) {
    console.shots.clear();
    Keys(std::string("?") + choice);
    Run();
    EXPECT_EQ(s->ActiveP().Path, *choice == 'c' ? "C:\\D\\" : "C:\\") << choice;
    EXPECT_FALSE(Asked("Unable to find directory")) << choice;
  }
}

TEST_F(FindTest, ListFileDeletedAtQuit) {
  MakeFile("a/f.txt", "1");
  Keys("<c-z>*.TXT<enter><enter><esc><f10><enter>");
  Run();
  EXPECT_TRUE(Asked("C:\\A\\F.TXT"));
  EXPECT_FALSE(fs::exists(H("pellmar.lst")));
}

}  // namespace
}  // namespace pellmar::tree_test
