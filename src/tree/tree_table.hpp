// The tree table: the lines of the drawn directory tree of one drive, as the scan makes
// them and as the tree file gives them back. Line 1 is the first header line, line 8 the
// "Root" line, the directories follow depth first, and the last line is the end marker.
// Connector characters are code page 437 bytes: blank, vertical line (0xB3), branch
// (0xC3) and last branch (0xC0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellmar::tree {

constexpr int MaxTreeLines = 4000;  // 8 header lines, 3,991 directories and the end marker
constexpr int HeaderLines = 8;
constexpr int RootLine = 8;
constexpr int MaxTreeLevel = 10;  // a directory deeper than 11 levels below the root is too deep
constexpr int MaxTreeName = 12;
constexpr int MaxReadLine = 80;  // a tree file line is read into a string of this length

constexpr char Blank = ' ';
constexpr char Vertical = '\xB3';
constexpr char Branch = '\xC3';
constexpr char LastBranch = '\xC0';
inline constexpr std::string_view EndMarker = "QX_TREE.END";

struct TreeLine {
  std::string Graphics;  // the connectors before the name, at most 12 characters
  std::string Name;      // at most 12 characters
  int Level = 0;         // 0 directly below the root
};

struct TreeTable {
  std::vector<TreeLine> Lines;  // Lines[0] is line 1

  int Count() const { return static_cast<int>(Lines.size()); }
  const TreeLine& Line(int n) const { return Lines[static_cast<size_t>(n - 1)]; }
  TreeLine& Line(int n) { return Lines[static_cast<size_t>(n - 1)]; }
};

// True for the characters a tree line's connectors are made of.
inline bool IsConnector(char c) {
  return c == Blank || c == Vertical || c == Branch || c == LastBranch;
}

// Empties the table and fills the eight header lines; the date is the scan's day.
void FillHeader(TreeTable& t, int month, int day, int year);

// How adding one directory found by the scan went.
enum class AddResult : uint8_t { Added, TooMany, TooDeep };
// Adds the directory `name` found below `parent` (a DOS path ending in a backslash):
// TooMany when the table is full (nothing added), TooDeep when the new line lies more
// than 11 levels below the root (the line stays; the scan must not go on).
AddResult AddDirectory(TreeTable& t, std::string_view parent, std::string_view name);

// Adds the end marker and draws the connectors: last branches, then the vertical lines.
void DrawConnectors(TreeTable& t);

// The tree file's bytes: every line's connectors and name, each ended by CR LF.
std::string TreeFileText(const TreeTable& t);

// The table of a tree file's text. Lines end in LF or CR LF; each is cut to 80
// characters; its connectors are its leading blanks and tree characters, the rest is the
// name, both cut to 12 characters. At most MaxTreeLines lines are read; `cut` tells
// whether more followed.
TreeTable ParseTreeFile(std::string_view text, bool* cut = nullptr);
// One line of a tree file (without its line end).
TreeLine ParseTreeLine(std::string_view line);
// The table of lines already read.
TreeTable TableOfLines(const std::vector<std::string>& lines);

// The number of leading connector characters of a line's text plus 1; the text without
// them goes to rest.
int TreeLevel(std::string_view text, std::string* rest = nullptr);
// The same for line n of the table: its level + 2 (a line read from the file has the
// level its leading connectors give it).
int TreeLevel(const TreeTable& t, int n);

// The line of the directory `dir` (a path without drive, such as \DOS\UTIL; empty or "\"
// for the root): RootLine for the root, 0 when the tree does not hold it.
int FindCurrentLine(const TreeTable& t, std::string_view dir);

// The path from the root of the directory on line n (\DOS\UTIL); empty for the header
// lines, the "Root" line and the end marker.
std::string LineToPath(const TreeTable& t, int n);

}  // namespace pellmar::tree
