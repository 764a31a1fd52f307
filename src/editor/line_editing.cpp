// Editing inside the current line and across line ends: typing, Enter, the deletions,
// tabs, word wrap after typing and the reformat of a paragraph. Every change that could
// make the text longer asks for room first; what does not fit is refused whole, so no
// character is ever dropped.
#include <algorithm>

#include "editor/editor_impl.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

using ui::Trim;

namespace {

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int LeadingSpaces(std::string_view t) {
  size_t n = t.find_first_not_of(' ');
  return static_cast<int>(n == std::string_view::npos ? t.size() : n);
}

int Len(const std::string& t) { return static_cast<int>(t.size()); }

void ShowBreakError(Editor& e, BreakResult r) {
  if (r == BreakResult::LineLimit) ShowError(e, "Line limit reached");
  if (r == BreakResult::BufferFull) ShowError(e, "Edit buffer full");
}

// Splits t at the right margin: first keeps the whole words that end at or before the
// margin, second the rest without leading spaces, indented as t with AutoIndent.
// restStart is where the rest began in t.
void SplitAtMargin(const std::string& t, int margin, bool indent, std::string& first,
                   std::string& second, size_t& restStart) {
  int j = LeadingSpaces(t);
  size_t m = static_cast<size_t>(margin);
  size_t p = std::string::npos;
  for (size_t i = std::min(m, t.size() - 1); i > static_cast<size_t>(j); --i) {
    if (t[i] == ' ') {
      p = i;
      break;
    }
  }
  if (p == std::string::npos) p = m;  // one word across the margin: split at the margin
  first = t.substr(0, p);
  while (!first.empty() && first.back() == ' ') first.pop_back();
  restStart = t.find_first_not_of(' ', p);
  if (restStart == std::string::npos) restStart = t.size();
  second = std::string(indent ? static_cast<size_t>(j) : 0, ' ') + t.substr(restStart);
}

// After a sentence end followed by one space and a word, a second space.
std::string DoubleSentenceSpaces(const std::string& t, int& column) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    out += t[i];
    if (std::string_view("!.:?").find(t[i]) != std::string_view::npos && i + 2 < t.size() &&
        t[i + 1] == ' ' && t[i + 2] != ' ') {
      out += ' ';
      if (column - 1 > static_cast<int>(i) + 1) ++column;
    }
  }
  return out;
}

// Joins line n to the end of line n - 1 (n is the current line or the one after it).
bool JoinLines(Editor& e, int n) {
  if (n < 2 || n > e.buf.LineCount()) return false;
  StoreLine(e, false);
  int upper = n - 1;
  if (e.buf.LineLength(upper) + e.buf.LineLength(n) > MaxLineLength) {
    ui::ErrorBuzz(e.s);  // the joined line would not fit in the line buffer
    return false;
  }
  e.buf.JoinWithPrevious(n);
  e.line = upper;
  Refetch(e);
  return true;
}

}  // namespace

void Refetch(Editor& e) {
  e.cur = e.fetched = std::string(e.buf.Line(e.line));
  e.redraw = true;
}

// ---------------------------------------------------------------------------------------
// Word wrap and reformat

// Word wrap of the current line after typing past the margin.
void WrapLine(Editor& e) {
  auto& st = e.s.editor;
  int column = e.column;
  std::string t = DoubleSentenceSpaces(e.cur, column);
  if (Len(t) <= st.RightMargin) return;
  std::string first, second;
  size_t restStart = 0;
  SplitAtMargin(t, st.RightMargin, st.AutoIndent, first, second, restStart);
  std::string joined = first + second;
  long growth = static_cast<long>(joined.size()) - static_cast<long>(e.fetched.size()) + 2;
  if (e.buf.LineCount() >= MaxLines || e.buf.Length() + growth + 2 > Capacity)
    return;  // left as it was
  e.cur = joined;
  StoreLine(e, false);
  e.buf.InsertBreak(e.line, Len(first) + 1);
  int indent = Len(second) - static_cast<int>(t.size() - restStart);
  Refetch(e);
  if (column - 1 >= static_cast<int>(restStart)) {
    int newColumn = column - static_cast<int>(restStart) + indent;
    GoToLine(e, e.line + 1);
    e.column = std::max(newColumn, indent + 1);
  } else {
    e.column = std::min(column, Len(first) + 1);
  }
}

void Reformat(Editor& e) {
  auto& st = e.s.editor;
  StoreLine(e, true);
  if (Trim(e.cur).empty()) {
    GoToLine(e, e.line + 1);
    return;
  }
  EditBuffer& b = e.buf;
  int l = e.line;
  for (;;) {
    std::string t(b.Line(l));
    bool stop = false;
    while (Len(t) > st.RightMargin) {
      int dummy = 0;
      t = DoubleSentenceSpaces(t, dummy);
      std::string first, second;
      size_t restStart = 0;
      SplitAtMargin(t, st.RightMargin, st.AutoIndent, first, second, restStart);
      if (b.LineCount() >= MaxLines) {
        ShowError(e, "Line limit reached");
        stop = true;
        break;
      }
      std::string joined = first + second;
      if (!b.RoomFor(joined.size() > b.Line(l).size() ? joined.size() - b.Line(l).size() + 2 : 2)) {
        ShowError(e, "Edit buffer full");
        stop = true;
        break;
      }
      b.ReplaceLine(l, joined);
      b.InsertBreak(l, Len(first) + 1);
      ++l;
      t = second;
    }
    if (stop || l >= b.LineCount()) break;
    std::string next(b.Line(l + 1));
    if (Trim(next).empty()) break;
    std::string joined = t + " " + next.substr(static_cast<size_t>(LeadingSpaces(next)));
    if (!b.RoomFor(joined.size() - t.size())) {
      ShowError(e, "Edit buffer full");
      break;
    }
    b.ReplaceLine(l, joined);
    b.RemoveLines(l + 1, l + 1);
  }
  e.line = l;
  Refetch(e);
  if (l < b.LineCount()) {
    GoToLine(e, l + 1);
    e.column = 1;
  } else {
    e.column = Len(e.cur) + 1;
  }
  e.redraw = true;
}

// ---------------------------------------------------------------------------------------
// Typing and deleting

void TypeChar(Editor& e, uint8_t ch) {
  auto& st = e.s.editor;
  char c = static_cast<char>(ch);
  int len = Len(e.cur);
  int gap = std::max(0, e.column - 1 - len);
  if (st.InsertMode) {
    if (len + gap >= MaxLineLength || !RoomFor(e, static_cast<size_t>(gap) + 1)) return;
    e.cur.append(static_cast<size_t>(gap), ' ');
    e.cur.insert(static_cast<size_t>(e.column - 1), 1, c);
    ++e.column;
  } else {
    if (e.column > MaxLineLength) return;
    if (e.column - 1 < len) {
      e.cur[static_cast<size_t>(e.column - 1)] = c;
    } else {
      if (!RoomFor(e, static_cast<size_t>(gap) + 1)) return;
      e.cur.append(static_cast<size_t>(gap), ' ');
      e.cur += c;
    }
    ++e.column;
  }
  if (st.WordWrap && e.column > st.RightMargin && Len(e.cur) > st.RightMargin) WrapLine(e);
}

void Enter(Editor& e) {
  auto& st = e.s.editor;
  if (!st.InsertMode) {
    if (e.line < e.LastLine()) GoToLine(e, e.line + 1);
    e.column = 1;
    return;
  }
  int j = LeadingSpaces(e.cur);
  bool inside = e.column <= Len(e.cur);
  int add = (st.AutoIndent && inside && e.column > 1 && j > 0) ? j : 0;
  if (e.buf.LineCount() >= MaxLines) return ShowError(e, "Line limit reached");
  if (Len(e.cur) + add > MaxLineLength || !RoomFor(e, static_cast<size_t>(add) + 2)) return;
  if (add > 0) e.cur.insert(static_cast<size_t>(e.column - 1), static_cast<size_t>(add), ' ');
  StoreLine(e, false);
  BreakResult r = e.buf.InsertBreak(e.line, std::min(e.column, Len(e.cur) + 1));
  if (r != BreakResult::Done) return ShowBreakError(e, r);
  Refetch(e);
  GoToLine(e, e.line + 1);
  e.column = st.AutoIndent ? j + 1 : 1;
}

void Backspace(Editor& e) {
  if (e.column > 1) {
    if (e.column - 1 <= Len(e.cur)) e.cur.erase(static_cast<size_t>(e.column - 2), 1);
    --e.column;
    return;
  }
  if (e.line <= e.firstLine) return;
  int prevLen = e.buf.LineLength(e.line - 1);
  if (JoinLines(e, e.line)) e.column = prevLen + 1;
}

void DeleteChar(Editor& e) {
  if (e.column <= Len(e.cur)) {
    e.cur.erase(static_cast<size_t>(e.column - 1), 1);
    return;
  }
  if (e.line >= e.LastLine()) return;
  int gap = e.column - 1 - Len(e.cur);
  if (gap + Len(e.cur) + e.buf.LineLength(e.line + 1) > MaxLineLength) return ui::ErrorBuzz(e.s);
  if (!RoomFor(e, static_cast<size_t>(gap))) return;
  e.cur.append(static_cast<size_t>(gap), ' ');
  int column = e.column;
  if (JoinLines(e, e.line + 1)) e.column = column;
}

// The end of the word at i and the non-word characters after it (on a non-word
// character only those).
size_t WordEnd(const std::string& t, size_t i) {
  while (i < t.size() && IsWordChar(t[i])) ++i;
  while (i < t.size() && !IsWordChar(t[i])) ++i;
  return i;
}

void DeleteWord(Editor& e) {
  if (e.column > Len(e.cur)) return DeleteChar(e);
  size_t b = static_cast<size_t>(e.column - 1);
  e.cur.erase(b, WordEnd(e.cur, b) - b);
}

int WordLeftColumn(const std::string& t, int column) {
  int i = std::min(column - 1, Len(t));
  while (i > 0 && !IsWordChar(t[static_cast<size_t>(i - 1)])) --i;
  while (i > 0 && IsWordChar(t[static_cast<size_t>(i - 1)])) --i;
  return i + 1;
}

void DeleteWordLeft(Editor& e) {
  if (e.column == 1) return Backspace(e);
  e.column = WordLeftColumn(e.cur, e.column);
  DeleteWord(e);
}

void DeleteLine(Editor& e) {
  if (e.buf.Block.Defined() && e.buf.Block.Begin == e.line && e.buf.Block.End == e.line)
    e.buf.Block.Clear();
  if (e.line >= e.buf.LineCount()) {
    e.cur.clear();
    return;
  }
  e.cur = e.fetched;  // the line goes whole
  e.buf.DeleteLine(e.line);
  Refetch(e);
}

void Tab(Editor& e) {
  auto& st = e.s.editor;
  int stop = st.TabWidth * ((e.column - 1) / st.TabWidth + 1) + 1;
  if (st.InsertMode && e.column <= Len(e.cur)) {
    int n = stop - e.column;
    if (Len(e.cur) + n > MaxLineLength || !RoomFor(e, static_cast<size_t>(n))) return;
    e.cur.insert(static_cast<size_t>(e.column - 1), static_cast<size_t>(n), ' ');
  }
  e.column = std::min(stop, MaxColumn);
}

}  // namespace pellmar::editor
