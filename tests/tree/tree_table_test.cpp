// The tree table without a drive: the drawing of the connectors, the tree file's bytes,
// reading a tree file back (also one edited by hand or damaged), and the way between a
// line and its path.
#include "tree/tree_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellmar::tree {
namespace {

// Builds the table a scan makes from paths below the root, in scan order.
TreeTable Scanned(const std::vector<std::string>& dirs) {
  TreeTable t;
  FillHeader(t, 12, 31, 1995);
  for (const std::string& d : dirs) {
    size_t cut = d.rfind('\\');
    EXPECT_EQ(AddDirectory(t, "C:" + d.substr(0, cut + 1), d.substr(cut + 1)), AddResult::Added);
  }
  DrawConnectors(t);
  return t;
}

// The directory lines as text (connectors and name), without the header.
std::vector<std::string> Drawn(const TreeTable& t) {
  std::vector<std::string> out;
  for (int n = HeaderLines + 1; n <= t.Count(); ++n)
    out.push_back(t.Line(n).Graphics + t.Line(n).Name);
  return out;
}

TEST(TreeTable, ConnectorsOfBranchesLastBranchesAndDeepLines) {
  struct Case {
    std::vector<std::string> dirs;
    std::vector<std::string> drawn;
  } cases[] = {
      {{}, {"\xC0QX_TREE.END"}},
      {{"\\DOS", "\\DOS\\UTIL", "\\WIN", "\\WIN\\SYS", "\\WIN\\TMP"},
       {"\xC3"
        "DOS",
        "\xB3\xC0UTIL", "\xC3WIN", "\xB3\xC3SYS", "\xB3\xC0TMP", "\xC0QX_TREE.END"}},
      {{"\\A", "\\A\\B", "\\A\\B\\C", "\\D"},
       {"\xC3"
        "A",
        "\xB3\xC0"
        "B",
        "\xB3 \xC0"
        "C",
        "\xC3"
        "D",
        "\xC0QX_TREE.END"}},
      {{"\\A", "\\A\\B", "\\A\\B\\C", "\\A\\B\\C\\D", "\\A\\E"},
       {"\xC3"
        "A",
        "\xB3\xC3"
        "B",
        "\xB3\xB3\xC0"
        "C",
        "\xB3\xB3 \xC0"
        "D",
        "\xB3\xC0"
        "E",
        "\xC0QX_TREE.END"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(Scanned(c.dirs)), c.drawn);
}

TEST(TreeTable, FileBytesOfAnEmptyDrive) {
  TreeTable t = Scanned({});
  EXPECT_EQ(TreeFileText(t),
            " Pellmar Directory Tree\r\n   (Made on 12-31-95)\r\n\r\n\r\n\r\n\r\n\r\nRoot\r\n"
            "\xC0QX_TREE.END\r\n");
}

TEST(TreeTable, LimitsOfTheScan) {
  TreeTable t;
  FillHeader(t, 1, 2, 2026);
  EXPECT_EQ(t.Line(2).Name, " 01-02-26)");
  int added = 0;
  while (AddDirectory(t, "C:\\", "D" + std::to_string(added)) == AddResult::Added) ++added;
  EXPECT_EQ(added, 3991);
  EXPECT_EQ(AddDirectory(t, "C:\\", "MORE"), AddResult::TooMany);
  DrawConnectors(t);
  EXPECT_EQ(t.Count(), MaxTreeLines);

  TreeTable deep;
  FillHeader(deep, 1, 1, 2000);
  std::string parent = "C:\\";
  for (int level = 0; level <= MaxTreeLevel; ++level) {
    EXPECT_EQ(AddDirectory(deep, parent, "L"), AddResult::Added) << level;
    parent += "L\\";
  }
  EXPECT_EQ(AddDirectory(deep, parent, "L"), AddResult::TooDeep);
  // Names are trimmed and cut to 12 characters.
  EXPECT_EQ(AddDirectory(deep, "C:\\", " NAME "), AddResult::Added);
  EXPECT_EQ(deep.Lines.back().Name, "NAME");
}

TEST(TreeTable, FileReadBackAsWritten) {
  TreeTable t = Scanned({"\\DOS", "\\DOS\\UTIL", "\\WIN", "\\WIN\\SYS", "\\WIN\\TMP"});
  TreeTable back = ParseTreeFile(TreeFileText(t));
  ASSERT_EQ(back.Count(), t.Count());
  for (int n = HeaderLines + 1; n <= t.Count(); ++n) {
    EXPECT_EQ(back.Line(n).Graphics, t.Line(n).Graphics);
    EXPECT_EQ(back.Line(n).Name, t.Line(n).Name);
    EXPECT_EQ(back.Line(n).Level, t.Line(n).Level);
  }
  EXPECT_EQ(LineToPath(back, 10), "\\DOS\\UTIL");
  EXPECT_EQ(LineToPath(back, 13), "\\WIN\\TMP");
  EXPECT_EQ(FindCurrentLine(back, "\\WIN\\SYS"), 12);
  EXPECT_EQ(FindCurrentLine(back, "\\"), RootLine);
}

TEST(TreeTable, HandEditedAndDamagedFiles) {
  // Leading blanks count as connectors; LF line ends are read too; long lines are cut
  // to 80 characters and their parts to 12.
  std::string text =
      "h\nh\nh\nh\nh\nh\nh\nRoot\n\xC3"
      "DOS\n  \xC0UTIL\r\n" +
      std::string(200, 'X') + "\n" + std::string(100, ' ') + "Z\n\xC0QX_TREE.END";
  TreeTable t = ParseTreeFile(text);
  ASSERT_EQ(t.Count(), 13);
  EXPECT_EQ(t.Line(10).Graphics, "  \xC0");
  EXPECT_EQ(t.Line(10).Level, 2);
  EXPECT_EQ(t.Line(11).Name, std::string(12, 'X'));
  EXPECT_EQ(t.Line(11).Level, -1);
  EXPECT_EQ(t.Line(12).Graphics, std::string(12, ' '));
  EXPECT_EQ(t.Line(12).Name, "");
  EXPECT_EQ(t.Line(13).Name, "QX_TREE.END");
  // The shifted UTIL line is no child of DOS any more.
  EXPECT_EQ(FindCurrentLine(t, "\\DOS\\UTIL"), 0);
  EXPECT_EQ(LineToPath(t, 10), "\\DOS\\UTIL");  // its parent is the nearest shallower line

  bool cut = false;
  std::string many;
  for (int i = 0; i < 100000; ++i)
    many +=
        "\xC3"
        "D\r\n";
  EXPECT_EQ(ParseTreeFile(many, &cut).Count(), MaxTreeLines);
  EXPECT_TRUE(cut);
  EXPECT_EQ(ParseTreeFile("").Count(), 0);
  EXPECT_EQ(LineToPath(ParseTreeFile("\xC3"
                                     "A"),
                       1),
            "");
}

TEST(TreeTable, CurrentLineTakesTheRightBranch) {
  TreeTable t = Scanned({"\\DOS", "\\DOS\\UTIL", "\\DOSX", "\\DOSX\\BIN", "\\A", "\\A\\X"});
  EXPECT_EQ(FindCurrentLine(t, "\\DOSX\\BIN"), 12);
  EXPECT_EQ(FindCurrentLine(t, "\\dosx\\bin\\"), 12);
  EXPECT_EQ(FindCurrentLine(t, "\\DOS\\BIN"), 0);  // no BIN below DOS, not DOSX's
  EXPECT_EQ(FindCurrentLine(t, "\\DOS\\X"), 0);    // nor A's X further down
  EXPECT_EQ(FindCurrentLine(t, "\\NONE"), 0);
  EXPECT_EQ(LineToPath(t, RootLine), "");
  EXPECT_EQ(LineToPath(t, 1), "");
  EXPECT_EQ(LineToPath(t, t.Count()), "");
  EXPECT_EQ(LineToPath(t, 14), "\\A\\X");
}

}  // namespace
}  // namespace pellmar::tree
