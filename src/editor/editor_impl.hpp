// The state of one open editor, shared by the editor's own source files: the buffer, the
// current line copied out of it, the cursor and window, markers and the call's flags.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "editor/edit_buffer.hpp"
#include "editor/editor.hpp"
#include "editor/editor_keys.hpp"
#include "ui/help_topics.hpp"

namespace pellmar::editor {

struct Marker {
  int Line = 0, Column = 1;
};

struct Editor {
  Editor(Session& s, const EditRequest& r)
      : s(s), kind(r.Kind), fileName(r.FileName), treeTitle(r.TreeTitle) {}
  Session& s;
  ui::EditorKind kind;
  std::string fileName;
  std::function<std::string(int line, int width)> treeTitle;
  EditBuffer buf;

  // The current line, edited here and stored back into the buffer when the cursor leaves it.
  std::string cur, fetched;
  int line = 1, column = 1, columnAtFetch = 1;
  int hscroll = 0, top = 1;
  bool redraw = true;

  // The window: status row, text rows and columns.
  int statusRow = 1, firstRow = 2, lastRow = 24, firstCol = 1, lastCol = 80;
  int winLeft = 1, winRight = 80;  // the window's borders (the status line and the hints)
  int firstLine = 1, lastAdjust = 0;

  std::array<Marker, 3> markers{};
  bool readOnly = false, partial = false, clipboardFilled = false;
  bool cutDone = false;  // this call wrote the clipboard file
  bool closing = false;
  bool savedOnce = false;
  std::string treePrefix;
  EditResult result;
  // The network log as it was on disk when loaded or last saved (logOnDisk false: there
  // was no file), to tell whether someone changed it meanwhile.
  std::string logBase;
  bool logOnDisk = false;

  int Height() const { return lastRow - firstRow + 1; }
  int Width() const { return lastCol - firstCol + 1; }
  int LastLine() const { return buf.LineCount() + lastAdjust; }
  bool Editing() const { return !readOnly; }
  bool FullScreen() const {
    return kind == ui::EditorKind::FullEdit || kind == ui::EditorKind::View;
  }
  // True when the text differs from the file (the current line counted).
  bool Modified() const { return buf.Modified || cur != fetched; }
  std::string_view LineText(int n) const { return n == line ? std::string_view(cur) : buf.Line(n); }
};

// Buffer and cursor (editor.cpp).
void FetchLine(Editor& e, int n);
bool StoreLine(Editor& e, bool trim);
void GoToLine(Editor& e, int n);
bool RoomFor(Editor& e, size_t count);  // shows "Edit buffer full" when not
void ShowError(Editor& e, const std::string& text);
void TypeText(Editor& e, std::string_view text);
void ScrollForContext(Editor& e);
ui::Help HelpTopic(const Editor& e);

// Editing the current line and across line ends (line_editing.cpp).
void TypeChar(Editor& e, uint8_t ch);
void Enter(Editor& e);
void Backspace(Editor& e);
void DeleteChar(Editor& e);
void DeleteWord(Editor& e);
void DeleteWordLeft(Editor& e);
void DeleteLine(Editor& e);
void Tab(Editor& e);
void WrapLine(Editor& e);
void Reformat(Editor& e);
// The end of the word at i and the non-word characters after it; the start of the word
// left of a column.
size_t WordEnd(const std::string& t, size_t i);
int WordLeftColumn(const std::string& t, int column);
// Makes the current line the buffer's again after the buffer changed around it.
void Refetch(Editor& e);

// Drawing (editor_display.cpp).
void DrawWindow(Editor& e);
void DrawLine(Editor& e, int n);
void DrawStatusLine(Editor& e);
void DrawFrame(Editor& e);
void StatusMessage(Editor& e, const std::string& text, bool wait);
void UpdateBarFlags(Editor& e);

// Blocks, clipboard, line transformations (block_commands.cpp).
void BlockCommand(Editor& e, Cmd c);
void ApplyLineCommand(Editor& e, Cmd c);
std::string ClipboardName(Session& s);

// Find and replace (find_replace.cpp).
void Search(Editor& e, bool prompt, bool findOnly);

// Printing and the character chart (print_chart.cpp).
void PrintText(Editor& e);
void AsciiChart(Editor& e);

}  // namespace pellmar::editor
