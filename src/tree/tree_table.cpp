// The tree table: header, scan lines, connector drawing, the tree file's text and the
// way from a line to its path and back.
#include "tree/tree_table.hpp"

#include <algorithm>

#include "platform/names.hpp"
#include "ui/text_lines.hpp"

namespace pellmar::tree {

namespace {

std::string Cut(std::string_view text, size_t n) { return std::string(text.substr(0, n)); }

std::string TrimBlanks(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

// The second remainder brings a negative n into 0 to 99 as well: 2024 gives 24, -1 gives 99.
std::string TwoDigits(int n) {
  n = ((n % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

size_t LeadingConnectors(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && IsConnector(text[n])) ++n;
  return n;
}

// The name of line n as the path is built from it: blanks trimmed.
std::string PlainName(const TreeTable& t, int n) { return TrimBlanks(t.Line(n).Name); }

void ReplaceFirstBranch(std::string& graphics) {
  size_t at = graphics.find(Branch);
  if (at != std::string::npos) graphics[at] = LastBranch;
}

// Works downwards and in place, so a column blanked in one line is blanked in the lines below too,
// until a new branch starts in it.
void CorrectVerticals(TreeTable& t) {
  for (int k = HeaderLines + 1; k <= t.Count(); ++k) {
    TreeLine& line = t.Line(k);
    if (line.Level <= 0) continue;
    const std::string& above = t.Line(k - 1).Graphics;
    for (size_t p = 0; p < static_cast<size_t>(line.Level) && p < line.Graphics.size(); ++p) {
      if (line.Graphics[p] != Vertical || p >= above.size()) continue;
      if (above[p] == Blank || above[p] == LastBranch) line.Graphics[p] = Blank;
    }
  }
}

}  // namespace

void FillHeader(TreeTable& t, int month, int day, int year) {
  t.Lines.clear();
  t.Lines.reserve(MaxTreeLines);
  t.Lines.push_back({" Pellmar Di", "rectory Tree", 0});
  t.Lines.push_back({"   (Made on",
                     " " + TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year) + ")",
                     0});
  for (int i = 3; i <= 7; ++i) t.Lines.push_back({});
  t.Lines.push_back({"", "Root", 0});
}

AddResult AddDirectory(TreeTable& t, std::string_view parent, std::string_view name) {
  // One line stays free for the end marker that DrawConnectors adds, so a table that is full here
  // can still be finished and written.
  if (t.Count() >= MaxTreeLines - 1) return AddResult::TooMany;
  std::string full = std::string(parent) + std::string(name);
  int level = static_cast<int>(std::count(full.begin(), full.end(), '\\')) - 1;
  t.Lines.push_back({std::string(1, Branch), Cut(TrimBlanks(name), MaxTreeName), level});
  return level > MaxTreeLevel ? AddResult::TooDeep : AddResult::Added;
}

// Call this once, after the last AddDirectory: a second call would add another end marker and
// another set of verticals.
void DrawConnectors(TreeTable& t) {
  t.Lines.push_back({std::string(1, Branch), std::string(EndMarker), 0});
  const int n = t.Count();
  // Last branches: a line whose next line at its own level or above is above it.
  for (int k = 1; k < n; ++k) {
    const int level = t.Line(k).Level;
    for (int j = k + 1; j <= n; ++j) {
      int other = t.Line(j).Level;
      // For levels 0, 1, 1, 0 the first 1 meets its equal and keeps Branch, the second meets 0 and
      // becomes LastBranch. The end marker has level 0, so the root's last directory keeps its
      // Branch.
      if (other == level) break;
      if (other < level) {
        ReplaceFirstBranch(t.Line(k).Graphics);
        break;
      }
    }
  }
  ReplaceFirstBranch(t.Line(n).Graphics);
  // Vertical lines: one per level in front, then taken away where the line above ends
  // its branch.
  for (int k = HeaderLines + 1; k <= n; ++k) {
    TreeLine& line = t.Line(k);
    // From here on column p belongs to level p: a level 2 line has two verticals, then its branch.
    // If its parent shows LastBranch in column 1, CorrectVerticals blanks that column.
    if (line.Level > 0) line.Graphics.insert(0, static_cast<size_t>(line.Level), Vertical);
  }
  CorrectVerticals(t);
  CorrectVerticals(t);
}

std::string TreeFileText(const TreeTable& t) {
  std::string out;
  out.reserve(static_cast<size_t>(t.Count()) * 20);
  for (const TreeLine& l : t.Lines) {
    out += l.Graphics;
    out += l.Name;
    out += "\r\n";
  }
  return out;
}

TreeLine ParseTreeLine(std::string_view line) {
  line = line.substr(0, MaxReadLine);
  size_t c = LeadingConnectors(line);
  // The file stores no levels, so the connector count gives them back: three connectors mean level
  // 2, as DrawConnectors drew them. A line without connectors gets -1.
  return {Cut(line.substr(0, c), MaxTreeName), Cut(line.substr(c), MaxTreeName),
          static_cast<int>(c) - 1};
}

TreeTable TableOfLines(const std::vector<std::string>& lines) {
  TreeTable t;
  t.Lines.reserve(lines.size());
  for (const std::string& line : lines) t.Lines.push_back(ParseTreeLine(line));
  return t;
}

TreeTable ParseTreeFile(std::string_view text, bool* cut) {
  ui::TextLines lines = ui::SplitTextLines(text, MaxTreeLines, MaxReadLine);
  if (cut) *cut = lines.Cut;
  return TableOfLines(lines.Lines);
}

int TreeLevel(std::string_view text, std::string* rest) {
  size_t c = LeadingConnectors(text);
  if (rest) *rest = std::string(text.substr(c));
  return static_cast<int>(c) + 1;
}

// Same scale as the overload for text: three connectors, stored as Level 2, give 4 in both.
int TreeLevel(const TreeTable& t, int n) { return t.Line(n).Level + 2; }

// Takes dir without its drive and returns 0 when a component is missing. For \DOS\SUB it finds DOS
// with one connector, then seeks SUB with two from the next line on, within the subtree of DOS.
int FindCurrentLine(const TreeTable& t, std::string_view dir) {
  std::string rest = platform::DosUpper(dir);
  while (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  if (rest.empty()) return RootLine;
  int depth = 0, found = RootLine;
  // The last line is the end marker, never a directory.
  const int last = t.Count() - 1;
  while (!rest.empty()) {
    ++depth;
    size_t slash = rest.find('\\');
    std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    int k = found + 1;
    for (; k <= last; ++k) {
      int connectors = TreeLevel(t, k) - 1;
      // Past the end of the parent's subtree the component cannot follow any more.
      if (depth > 1 && connectors < depth) {
        k = last + 1;
        break;
      }
      if (connectors == depth && platform::DosUpper(PlainName(t, k)) == part) break;
    }
    if (k > last) return 0;
    found = k;
  }
  return found;
}

std::string LineToPath(const TreeTable& t, int n) {
  // The header lines, "Root" among them, and the end marker give an empty path.
  if (n <= HeaderLines || n >= t.Count()) return {};
  std::string path = "\\" + PlainName(t, n);
  int depth = TreeLevel(t, n);
  for (int k = n - 1; k > HeaderLines && depth > 2; --k) {
    int d = TreeLevel(t, k);
    // Going up, the first line of smaller depth is the parent; siblings and their subtrees are
    // passed over. From SUB at depth 3 it takes DOS at depth 2, and the loop ends with \DOS\SUB.
    if (d < depth) {
      path = "\\" + PlainName(t, k) + path;
      depth = d;
    }
  }
  return path;
}

}  // namespace pellmar::tree
