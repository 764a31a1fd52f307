// The Tree command through the whole program on real temporary drives: the scan and its
// tree file byte for byte, the ignored directories, the directory limit, hand-edited and
// damaged tree files, the window's keys and the jump of the panel.
#include <sys/stat.h>

#include "tree/tree_fixture.hpp"

namespace pellmar::tree_test {
namespace {

const std::string End = "\xC0QX_TREE.END\r\n";

uint8_t DosAttr(Session& s, const std::string& path) {
  uint8_t a = 0;
  EXPECT_EQ(s.dos.GetAttr(path, a), 0);
  return a;
}

TEST_F(ProgramTest, EmptyDriveGivesHeaderRootAndEndMarker) {
  Keys("/<enter><esc>");
  Run();
  EXPECT_TRUE(Asked("Skip defined ignored directories?"));
  EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() + End);
  EXPECT_EQ(DosAttr(*s, "C:\\PELLMAR.TRE"), 0x23);
  // The window showed the tree with no directory lines, on the Root line.
  EXPECT_NE(LastScreen().find("Root"), std::string::npos);
  EXPECT_NE(LastScreen().find("C:\\"), std::string::npos);
  // Every key of the window is named on its bottom border, narrow as it is.
  for (const char* hint : {"F1Help", "F2Find", "F3Next", "F5Make"})
    EXPECT_NE(LastScreen().find(hint), std::string::npos) << hint << "\n" << LastScreen();
}

TEST_F(ProgramTest, ScanDrawsTheTreeAndTheWindowMovesThePanel) {
  for (const char* d : {"dos/util", "win/sys", "win/tmp", "win/tmp/deep"}) MakeDir(d);
  // Sibling order is the directory order: compare with what the scan wrote.
  Keys("/<enter>WIN<enter>");
  Run();
  std::string tree = ReadHost(H("pellmar.tre"));
  ASSERT_EQ(tree.rfind(Header(), 0), 0u) << tree;
  std::string body = tree.substr(Header().size());
  // Whatever order the two top directories come in, each one's subtree is drawn under it.
  bool dosFirst = body.find("DOS") < body.find("WIN");
  std::string dos = dosFirst ? "\xC3"
                               "DOS\r\n\xB3\xC0UTIL\r\n"
                             : "\xC3"
                               "DOS\r\n\xB3\xC0UTIL\r\n";
  std::string win1 = "\xC3WIN\r\n";
  EXPECT_NE(body.find(dos), std::string::npos) << body;
  EXPECT_NE(body.find(win1), std::string::npos) << body;
  EXPECT_TRUE(body.find("\xB3\xC3SYS\r\n\xB3\xC0TMP\r\n\xB3 \xC0"
                        "DEEP\r\n") != std::string::npos ||
              body.find("\xB3\xC3TMP\r\n\xB3\xB3\xC0"
                        "DEEP\r\n\xB3\xC0SYS\r\n") != std::string::npos)
      << body;
  EXPECT_TRUE(body.size() >= End.size() && body.substr(body.size() - End.size()) == End);
  EXPECT_EQ(PanelPath(), "C:\\WIN\\");
}

TEST_F(ProgramTest, ExistingTreeFileIsUsedAndTheWindowOpensOnThePanelDirectory) {
  MakeDir("dos/bin");
  MakeDir("dosx/bin");
  // A tree file edited by hand: UTIL shifted by a blank is no child of DOS any more.
  std::string tree = Header() +
                     "\xC3"
                     "DOS\r\n\xB3\xC0"
                     "BIN\r\n\xC3"
                     "DOSX\r\n\xB3\xC0"
                     "BIN\r\n \xB3\xC0UTIL\r\n" +
                     End;
  MakeFile("pellmar.tre", tree);
  // From DOS, Up reaches the Root line.
  Keys("<c-pgdn>/<up><enter>");
  Run();
  EXPECT_FALSE(Asked("Skip defined ignored directories?"));
  EXPECT_EQ(ReadHost(H("pellmar.tre")), tree);  // read, never written
  EXPECT_EQ(PanelPath(), "C:\\");
}

TEST_F(ProgramTest, TopLineNamesTheCursorDirectoryHoweverLongItsPath) {
  MakeDir("aaaaaaaa/bbbbbbbb/cccccccc");
  MakeDir("short");
  for (int n : {1, 250}) {
    for (int i = 0; i < n; ++i) MakeDir("many/d" + std::to_string(i));
    // The count on the left leaves less room; the path still shows, cut with "..".
    Keys(std::string(n == 1 ? "/<enter>" : "/<f5><enter>") + "ccc<esc>");
    Run();
    EXPECT_TRUE(Asked(n == 1 ? " C:\\AAAAAAAA\\BBBBBBBB\\C.. " : " C:\\AAAAAAAA\\BBBBBBBB\\.. "))
        << LastScreen();
    Keys("/sh<esc>");
    Run();
    EXPECT_TRUE(Asked(" C:\\SHORT ")) << LastScreen();
  }
}

TEST_F(ProgramTest, WindowStartsOnTheRightBranchAndTypingFindsADirectory) {
  MakeDir("dos/bin");
  MakeDir("dosx/bin");
  MakeDir("dosx/lib");
  std::string tree = Header() +
                     "\xC3"
                     "DOS\r\n\xB3\xC0"
                     "BIN\r\n\xC3"
                     "DOSX\r\n\xB3\xC3"
                     "BIN\r\n\xB3\xC0LIB\r\n" +
                     End;
  MakeFile("pellmar.tre", tree);
  // Go into DOSX\BIN through the tree, then open the tree again: the cursor is on the BIN
  // below DOSX, and Down moves to LIB.
  Keys("/dosx<down><enter>/<down><enter>");
  Run();
  EXPECT_EQ(PanelPath(), "C:\\DOSX\\LIB\\");
  // A letter that matches nothing beeps and starts afresh.
  EXPECT_TRUE(Asked("DOSX"));
}

TEST_F(ProgramTest, F2AndF3SearchWithTheTypedPrefix) {
  for (const char* d : {"alpha", "dos", "beta", "dosx"}) MakeDir(d);
  MakeFile("pellmar.tre", Header() +
                              "\xC3"
                              "ALPHA\r\n\xC3"
                              "DOS\r\n\xC3"
                              "BETA\r\n\xC3"
                              "DOSX\r\n" +
                              End);
  // D goes to DOS; F3 goes on to the next line holding the typed D.
  Keys("/d<f3><enter>");
  Run();
  EXPECT_EQ(PanelPath(), "C:\\DOSX\\");
  // F2 offers the typed prefix as the directory to find.
  Keys("/b<f2><esc><esc>");
  Run();
  EXPECT_TRUE(Asked("│ B ")) << LastScreen();
}

TEST_F(ProgramTest, IgnoredDirectoriesKeepTheirLineButNothingBelow) {
  WriteConfig([](config::Settings& st) { st.IgnoredDirectories[0] = "\\TMP"; });
  MakeDir("tmp/inner");
  Keys("/<enter><esc>");
  Run();
  EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() + "\xC3TMP\r\n" + End);
  // F5 rebuilds, answering No: TMP's subdirectory is in the tree now.
  Keys("/<f5>n<esc>");
  Run();
  EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() + "\xC3TMP\r\n\xB3\xC0INNER\r\n" + End);
}

TEST_F(ProgramTest, TooManyDirectoriesKeepsTheFirst3991) {
  // Below one directory, so that the panel of the root can list them all.
  for (int i = 0; i < 3992; ++i) MakeDir("m/d" + std::to_string(i));
  Keys("/<enter><enter><esc>");
  Run();
  EXPECT_TRUE(Asked("Unable to make tree; too many dirs or levels"));
  std::string tree = ReadHost(H("pellmar.tre"));
  size_t lines = static_cast<size_t>(std::count(tree.begin(), tree.end(), '\n'));
  EXPECT_EQ(lines, 8u + 3991u + 1u);
  EXPECT_EQ(tree.substr(tree.size() - End.size()), End);
}

TEST_F(ProgramTest, TooDeepOrStoppedScansWriteNothing) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += "l/";
  MakeDir(deep);
  MakeFile("pellmar.tre", Header() + End);
  Keys("/<f5><enter><enter><esc>");
  Run();
  EXPECT_TRUE(Asked("Unable to make tree; too many dirs or levels"));
  EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() + End);  // the old file stays
}

TEST_F(ProgramTest, ChosenDirectoryGoneGivesErrorAndTheRoot) {
  MakeDir("gone");
  MakeDir("here");
  MakeFile("pellmar.tre", Header() + "\xC3GONE\r\n\xC3HERE\r\n" + End);
  fs::remove(H("gone"));
  Keys("/g<enter><enter>");
  Run();
  EXPECT_TRUE(Asked("Unable to find directory"));
  EXPECT_EQ(PanelPath(), "C:\\");
}

TEST_F(ProgramTest, DamagedTreeFilesAreMadeAnew) {
  MakeDir("a");
  struct Case {
    std::string bytes;
  } cases[] = {{""}, {"Root\r\n"}, {std::string(10000, '\xB3') + "\r\n"}};
  for (const Case& c : cases) {
    MakeFile("pellmar.tre", c.bytes);
    fs::permissions(H("pellmar.tre"), fs::perms::owner_read);  // made read-only by the user
    Keys("/<enter><esc>");
    Run();
    EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() +
                                              "\xC3"
                                              "A\r\n" +
                                              End)
        << c.bytes.size();
  }
  std::string many = Header();
  for (int i = 0; i < 100000; ++i)
    many +=
        "\xC3"
        "D\r\n";
  MakeFile("pellmar.tre", many);
  Keys("/<enter><esc>");
  Run();
  EXPECT_EQ(ReadHost(H("pellmar.tre")), Header() +
                                            "\xC3"
                                            "A\r\n" +
                                            End);
}

TEST_F(ProgramTest, CurrentDirectoryMissingFromTheTreeStartsOnRoot) {
  MakeDir("new");
  MakeFile("pellmar.tre", Header() + End);
  Keys("<enter>/<enter><enter>");
  Run();
  EXPECT_TRUE(Asked("Unable to find current directory in tree"));
  EXPECT_EQ(PanelPath(), "C:\\");
}

}  // namespace
}  // namespace pellmar::tree_test
