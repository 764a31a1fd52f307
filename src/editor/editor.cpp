// The editor's entry, its command loop, the cursor commands, saving and closing, and the
// list kinds' own commands. All character editing happens in the current line
// (Editor::cur, line_editing.cpp), which goes back into the buffer when the cursor leaves
// it; the line's own line end is never touched, so lines that were not edited keep their
// bytes.
#include "editor/editor.hpp"

#include <algorithm>
#include <array>

#include "editor/edit_file.hpp"
#include "editor/editor_impl.hpp"
#include "editor/help_viewer.hpp"
#include "platform/keys.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/messages.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

using ui::EditorKind;
using ui::Trim;
using ui::UpperText;

namespace {

int Len(const std::string& t) { return static_cast<int>(t.size()); }

// ---------------------------------------------------------------------------------------
// Cursor movement

bool ListKind(const Editor& e) {
  return e.kind == EditorKind::TreeList || e.kind == EditorKind::MenuSelect;
}

// A page is the window's height less one line, and at least one line (a window of one
// row moves by its row).
int PageLines(const Editor& e) { return std::max(1, e.Height() - 1); }

void PageDown(Editor& e) {
  int h = e.Height();
  int last = e.LastLine();
  if (e.top + h - 1 >= last) {
    GoToLine(e, last);
    return;
  }
  int offset = e.line - e.top;
  e.top = std::min(e.top + PageLines(e), std::max(1, last - h + 1));
  e.redraw = true;
  GoToLine(e, std::min(e.top + offset, last));
}

void PageUp(Editor& e) {
  if (e.top <= 1) {
    GoToLine(e, e.firstLine);
    return;
  }
  int offset = e.line - e.top;
  e.top = std::max(1, e.top - PageLines(e));
  e.redraw = true;
  GoToLine(e, std::max(e.top + offset, e.firstLine));
}

void TextEnd(Editor& e) {
  int last = e.LastLine();
  e.top = std::max(1, last - e.Height() + 1);
  e.redraw = true;
  GoToLine(e, last);
  e.column = Len(e.cur) + 1;
}

void Move(Editor& e, Cmd c) {
  bool list = ListKind(e);
  switch (c) {
    case Cmd::LineHome:
      if (list) GoToLine(e, e.firstLine);
      e.column = 1;
      break;
    case Cmd::LineEnd:
      if (list) return TextEnd(e);
      e.column = std::min(Len(e.cur) + 1, MaxColumn);
      break;
    case Cmd::CharLeft:
      if (list) return GoToLine(e, e.firstLine);
      e.column = std::max(1, e.column - 1);
      break;
    case Cmd::CharRight:
      if (list) return GoToLine(e, e.LastLine());
      e.column = std::min(MaxColumn, e.column + 1);
      break;
    case Cmd::LineUp:
      if (e.line > e.firstLine) GoToLine(e, e.line - 1);
      break;
    case Cmd::LineDown:
      if (e.line < e.LastLine()) GoToLine(e, e.line + 1);
      break;
    case Cmd::PageUp:
      return PageUp(e);
    case Cmd::PageDown:
      return PageDown(e);
    case Cmd::WindowTop:
      GoToLine(e, list ? e.firstLine : std::max(e.top, e.firstLine));
      break;
    case Cmd::WindowBottom:
      GoToLine(e, list ? e.LastLine() : std::min(e.top + e.Height() - 1, e.LastLine()));
      break;
    case Cmd::TextTop:
      e.top = 1;
      GoToLine(e, e.firstLine);
      e.column = 1;
      e.redraw = true;
      break;
    case Cmd::TextEnd:
      return TextEnd(e);
    case Cmd::WordLeft:
      if (e.column == 1) {
        if (e.line > e.firstLine) {
          GoToLine(e, e.line - 1);
          e.column = Len(e.cur) + 1;
        }
      } else {
        e.column = WordLeftColumn(e.cur, e.column);
      }
      break;
    case Cmd::WordRight:
      if (e.column > Len(e.cur)) {
        if (e.line < e.LastLine()) {
          GoToLine(e, e.line + 1);
          e.column = 1;
        }
      } else {
        e.column = static_cast<int>(WordEnd(e.cur, static_cast<size_t>(e.column - 1))) + 1;
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Saving and closing

// The network log is written as the user left it unless it changed on disk since it was
// read (written by something that does not take the lock). Then, when both sides only
// added lines at its end, the user's lines go after the new ones and the text on the
// screen shows the result; otherwise the user decides whether to overwrite it.
bool MergeChangedLog(Editor& e, std::string& bytes) {
  std::string disk;
  bool onDisk = ReadWholeFile(e.s, e.fileName, MaxFileSize, disk) == 0;
  if (!onDisk && !e.logOnDisk) return true;
  if (onDisk == e.logOnDisk && disk == e.logBase) return true;
  if (!onDisk) return true;  // removed meanwhile: nothing of another's to lose
  if (bytes.starts_with(e.logBase) && disk.starts_with(e.logBase)) {
    std::string added = bytes.substr(e.logBase.size());
    std::string merged = disk;
    if (!merged.empty() && merged.back() != '\n' && !added.empty() && added[0] != '\r' &&
        added[0] != '\n')
      merged += e.buf.NewLineEnd();
    merged += added;
    if (merged.size() <= MaxFileSize) {
      int before = e.buf.LineCount();
      e.buf.Load(merged);
      e.buf.Modified = true;
      int delta = e.buf.LineCount() - before;
      e.top = std::max(1, e.top + delta);
      FetchLine(e, e.line + delta);
      e.redraw = true;
      bytes = std::move(merged);
      ui::ShowMessage(e.s, ui::Msg::Detail,
                      {.detail = "The log changed meanwhile: your lines follow the new ones"});
      return true;
    }
  }
  bool overwrite = ui::AskYesNo(e.s, "Log changed meanwhile; overwrite it?",
                                {.defaultYes = false, .help = HelpTopic(e)});
  e.redraw = true;
  return overwrite;
}

bool SaveText(Editor& e) {
  auto& st = e.s.editor;
  StoreLine(e, true);
  if (st.LogFileMode && !e.buf.Modified) return true;
  std::string bytes = e.buf.Bytes();
  if (st.LogFileMode && !MergeChangedLog(e, bytes)) return false;
  StatusMessage(e, "Saving file...", false);
  int err = SaveBytesSafely(e.s, e.fileName, bytes);
  // The framed windows have no bar of their own: theirs stays as their caller put it up.
  if (e.FullScreen() || e.kind == EditorKind::WindowEdit) ui::FKeyBar(e.s, ui::BarState::Plain);
  if (err != 0) {
    // The text stays open, so nothing typed is lost; the old file is as it was.
    ui::ShowMessage(e.s, ui::Msg::SaveFile);
    e.redraw = true;
    return false;
  }
  e.buf.Modified = false;
  e.savedOnce = e.result.Saved = true;
  e.logBase = std::move(bytes);
  e.logOnDisk = true;
  return true;
}

void Quit(Editor& e) {
  if (e.Editing()) {
    StoreLine(e, true);
    if (e.Modified()) {
      bool yes =
          ui::AskYesNo(e.s, "File modified; save it?", {.defaultYes = true, .help = HelpTopic(e)});
      e.redraw = true;
      if (e.s.input.Cancelled && !e.s.input.InputClosed) return;  // back to editing
      if (yes && !SaveText(e)) return;
    }
  }
  e.closing = true;
}

void SaveCommand(Editor& e) {
  switch (e.kind) {
    case EditorKind::TreeList:
      return Search(e, true, true);
    case EditorKind::WindowEdit:
      StoreLine(e, true);
      GoToLine(e, 1);
      if (Trim(e.buf.Line(1)).empty() && e.buf.LineCount() == 1) {
        e.buf.Modified = false;
      } else if (!SaveText(e)) {
        return;
      }
      e.closing = true;
      return;
    default:
      SaveText(e);
      return;
  }
}

// ---------------------------------------------------------------------------------------
// The list kinds

void TreeType(Editor& e, uint8_t ch) {
  if (e.treePrefix.size() >= 12) return ui::ErrorBuzz(e.s);
  if (e.treePrefix.empty()) GoToLine(e, e.firstLine);
  e.treePrefix += static_cast<char>(UpperText(std::string(1, static_cast<char>(ch)))[0]);
  for (int n = e.line; n <= e.LastLine(); ++n) {
    std::string_view t = e.buf.Line(n);
    size_t b = t.find_first_not_of(std::string_view(" \xB3\xC0\xC3", 4));
    if (b == std::string_view::npos) continue;
    std::string name = UpperText(t.substr(b, e.treePrefix.size()));
    if (name == e.treePrefix) return GoToLine(e, n);
  }
  e.treePrefix.clear();
  ui::ErrorBuzz(e.s);
}

void MenuType(Editor& e, uint8_t ch) {
  for (int n = e.line; n <= e.LastLine(); ++n) {
    std::string_view t = e.buf.Line(n);
    if (!t.empty() && static_cast<uint8_t>(t[0]) == ch) {
      e.result.Chosen = Trim(t);
      e.closing = true;
      return;
    }
  }
  ui::ErrorBuzz(e.s);
}

void EnterCommand(Editor& e) {
  switch (e.kind) {
    case EditorKind::TreeList:
      e.result.Value = e.line;
      e.closing = true;
      return;
    case EditorKind::MenuSelect:
      e.result.Chosen = Trim(e.cur);
      e.closing = true;
      return;
    default:
      return Enter(e);
  }
}

void GoMarker(Editor& e, int n) {
  const Marker& m = e.markers[static_cast<size_t>(n)];
  if (m.Line > 0) {
    GoToLine(e, std::min(m.Line, e.LastLine()));
    e.column = std::min(m.Column, MaxColumn);
  }
  e.redraw = true;
}

void SetCursorShape(Editor& e) {
  if (e.s.editor.InsertMode) {
    if (e.s.screen.Video.LineCursor)
      ui::ThinCursor(e.s);
    else
      ui::HalfCursor(e.s);
  } else {
    ui::FullCursor(e.s);
  }
}

void RightMarginPrompt(Editor& e) {
  std::string text;
  bool cancelled = ui::PromptBox(e.s, " Right margin ", text,
                                 {.width = 2, .emptyCancels = true, .help = HelpTopic(e)})
                       .cancelled;
  e.redraw = true;
  if (cancelled) return;
  int m = ui::TextToInt(Trim(text));
  if (m >= 28 && m <= 78) e.s.editor.RightMargin = m;
}

void LiteralNext(Editor& e) {
  uint8_t code = ui::WaitKey(e.s, false);
  bool isChar = e.s.input.LastKeyChar;
  if (code == 10 || code == 26 || (code >= 128 && !isChar)) return ui::ErrorBuzz(e.s);
  TypeChar(e, code);
}

// Carries out one command.
void Execute(Editor& e, Cmd c, uint8_t ch) {
  auto& st = e.s.editor;
  if (c != Cmd::TypeChar && c != Cmd::Save && c != Cmd::FindNext && c != Cmd::Help)
    e.treePrefix.clear();
  if (IsCursorMove(c)) return Move(e, c);
  switch (c) {
    case Cmd::TypeChar:
      if (e.kind == EditorKind::MenuSelect) return MenuType(e, ch);
      if (e.kind == EditorKind::TreeList) return TreeType(e, ch);
      return TypeChar(e, ch);
    case Cmd::LiteralNext:
      return LiteralNext(e);
    case Cmd::Enter:
      return EnterCommand(e);
    case Cmd::Quit:
      return Quit(e);
    case Cmd::RestoreLine:
      e.cur = e.fetched;
      e.column = e.columnAtFetch;
      return;
    case Cmd::Backspace:
      return Backspace(e);
    case Cmd::DeleteWordLeft:
      return DeleteWordLeft(e);
    case Cmd::DeleteChar:
      return DeleteChar(e);
    case Cmd::DeleteWord:
      return DeleteWord(e);
    case Cmd::DeleteToEnd:
      if (e.column <= Len(e.cur)) e.cur.erase(static_cast<size_t>(e.column - 1));
      return;
    case Cmd::DeleteLine:
      return DeleteLine(e);
    case Cmd::Tab:
      return Tab(e);
    case Cmd::InsertToggle:
      st.InsertMode = !st.InsertMode;
      return SetCursorShape(e);
    case Cmd::IndentToggle:
      if (!st.TodoFileMode) st.AutoIndent = !st.AutoIndent;
      return;
    case Cmd::WrapToggle:
      if (!st.TodoFileMode) st.WordWrap = !st.WordWrap;
      return;
    case Cmd::TabToggle:
      if (!st.TodoFileMode) st.TabWidth = st.TabWidth == 8 ? 5 : 8;
      return;
    case Cmd::TabWrapToggle:
      st.TabWidth = st.TabWidth == 8 ? 5 : 8;
      st.WordWrap = st.TabWidth == 5;
      return;
    case Cmd::DisplayToggle:
      st.PlainDisplay = !st.PlainDisplay;
      e.redraw = true;
      return;
    case Cmd::Reformat:
      return Reformat(e);
    case Cmd::RightMarginPrompt:
      return RightMarginPrompt(e);
    case Cmd::Help:
      ShowHelp(e.s, HelpTopic(e));
      e.redraw = true;
      return;
    case Cmd::Save:
      return SaveCommand(e);
    case Cmd::FindNext:
      if (e.kind == EditorKind::WindowEdit) return ApplyLineCommand(e, Cmd::CenterLine);
      // The viewer and the tree list cannot change their text: they repeat a replace
      // as a plain find.
      return Search(e, false, e.readOnly || !st.LastWasReplace);
    case Cmd::Find:
      if (e.kind == EditorKind::MenuSelect) {
        e.result.EditRequested = true;
        e.kind = EditorKind::MenuEdit;
        e.closing = true;
        return;
      }
      return Search(e, true, true);
    case Cmd::Replace:
      return Search(e, true, false);
    case Cmd::BlockCopy:
      if (e.kind == EditorKind::TreeList) {
        e.result.Value = -1;
        e.closing = true;
        return;
      }
      return BlockCommand(e, c);
    case Cmd::BlockMove:
    case Cmd::BlockBegin:
    case Cmd::BlockEnd:
    case Cmd::BlockHide:
    case Cmd::BlockDelete:
    case Cmd::BlockWrite:
    case Cmd::FileRead:
    case Cmd::Cut:
    case Cmd::Paste:
      return BlockCommand(e, c);
    case Cmd::Print:
      return PrintText(e);
    case Cmd::AsciiChart:
      return AsciiChart(e);
    case Cmd::CaseMenu:
    case Cmd::JustifyMenu:
    case Cmd::ShiftMenu:
    case Cmd::TabMenu:
    case Cmd::UpperCase:
    case Cmd::InvertCase:
    case Cmd::LowerCase:
    case Cmd::CenterLine:
      return ApplyLineCommand(e, c);
    case Cmd::SetMarker1:
    case Cmd::SetMarker2:
    case Cmd::SetMarker3:
      e.markers[static_cast<size_t>(static_cast<int>(c) - static_cast<int>(Cmd::SetMarker1))] = {
          e.line, e.column};
      return;
    case Cmd::GoMarker1:
    case Cmd::GoMarker2:
    case Cmd::GoMarker3:
      return GoMarker(e, static_cast<int>(c) - static_cast<int>(Cmd::GoMarker1));
    case Cmd::InsertDate:
      ui::UpdateClock(e.s, true);
      return TypeText(e, e.s.input.DateText + " ");
    case Cmd::LogStartLine:
      ui::UpdateClock(e.s, true);
      return TypeText(e, std::string("Pellmar log started on ") + e.s.input.DateText);
    case Cmd::TimeStamp: {
      ui::UpdateClock(e.s, true);
      std::string user = e.s.settings.NetworkUserName;
      return TypeText(e, "[" + e.s.input.DateText.substr(0, 5) + " " + e.s.input.TimeText +
                             (user.empty() ? "" : " " + user) + "]");
    }
    case Cmd::MarkUnmodified:
      StoreLine(e, false);
      e.buf.Modified = false;
      return;
    default:
      return;
  }
}

// The full-screen kinds follow a change of the terminal's height: the screen takes the
// new number of rows and the window runs down to the row above the bar again.
void FollowScreenHeight(Editor& e) {
  Session& s = e.s;
  if (!e.FullScreen() || !s.input.ResizePending) return;
  if (ui::DetectedRows(s) == s.screen.Video.ScreenRows) return;
  ui::DetectVideo(s);
  e.lastRow = s.screen.Video.ScreenRows - 1;
  if (e.line > e.top + e.Height() - 1) e.top = e.line - e.Height() + 1;
  if (e.buf.LineCount() <= e.Height()) e.top = 1;
  e.redraw = true;
  s.input.BarStateShown.reset();
  ui::FKeyBar(s, ui::BarState::Plain);
}

// One pass of the loop: draw what changed, read a command, carry it out.
void Iterate(Editor& e) {
  Session& s = e.s;
  FollowScreenHeight(e);
  if (e.kind == EditorKind::TreeList) {
    int top = std::max(1, e.line - (e.Height() - 1) / 2);
    if (e.buf.LineCount() <= e.Height()) top = 1;
    if (top != e.top) e.top = top;
  }
  if (ListKind(e)) e.redraw = true;
  if (e.column > MaxColumn) e.column = MaxColumn;
  int oldScroll = e.hscroll;
  if (e.column <= e.hscroll) e.hscroll = e.column - 1;
  if (e.column > e.hscroll + e.Width()) e.hscroll = e.column - e.Width();
  if (e.redraw || e.hscroll != oldScroll) {
    DrawWindow(e);
    e.redraw = false;
  } else {
    DrawLine(e, e.line);
  }
  ui::GotoXY(s, e.firstCol + e.column - 1 - e.hscroll, e.firstRow + e.line - e.top);
  DrawStatusLine(e);
  UpdateBarFlags(e);

  uint16_t keyWord = 0;
  auto c = static_cast<Cmd>(ui::ReadCommand(s, EditorCommandRows(), keyWord));
  uint8_t ch = static_cast<uint8_t>(keyWord & 0xFF);
  if (s.input.InputClosed) {
    // Nothing more will be typed: leave without a question, keeping the file as it is.
    e.closing = true;
    return;
  }
  if (c == Cmd::TypeChar && (ch == 10 || ch == 26)) c = Cmd::None;
  if (c == Cmd::TypeChar && ch == 13) c = Cmd::Enter;
  if (c == Cmd::None || !Permitted(e.kind, c)) {
    ui::ErrorBuzz(s);
    return;
  }
  Execute(e, c, ch);
}

void SetUpWindow(Editor& e, const EditRequest& r) {
  int rows = e.s.screen.Video.ScreenRows;
  if (e.FullScreen()) {
    e.statusRow = 1;
    e.firstRow = 2;
    e.lastRow = rows - 1;
    e.firstCol = 1;
    e.lastCol = 80;
    return;
  }
  int bottom = r.Bottom > 0 ? r.Bottom : rows - 1;
  e.statusRow = r.Top;
  e.firstRow = r.Top + 1;
  e.lastRow = std::max(e.firstRow, bottom - 1);
  // The tree list and the menu windows have their text inside a frame; the window
  // editor's text runs from border to border.
  bool framed = e.kind != EditorKind::WindowEdit;
  e.winLeft = r.Left;
  e.winRight = r.Right;
  e.firstCol = framed ? r.Left + 1 : r.Left;
  e.lastCol = std::max(e.firstCol, framed ? r.Right - 1 : r.Right);
}

bool ExecutableName(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext = UpperText(name.substr(name.size() - 4));
  return ext == ".COM" || ext == ".EXE";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared operations

ui::Help HelpTopic(const Editor& e) {
  const auto& st = e.s.editor;
  if (st.LogFileMode) return ui::Help::NetworkLog;
  if (st.TodoFileMode) return ui::Help::TodoFile;
  if (st.CommandsFileMode) return ui::Help::DefinedCommands;
  static constexpr ui::Help Topics[6] = {ui::Help::WindowEditor, ui::Help::FullEditor,
                                         ui::Help::Viewer,       ui::Help::Tree,
                                         ui::Help::MenuSelect,   ui::Help::MenuEdit};
  return Topics[static_cast<int>(e.kind)];
}

void ShowError(Editor& e, const std::string& text) {
  ui::ShowMessage(e.s, ui::Msg::EditorDetail, {.detail = text});
  e.redraw = true;
}

bool RoomFor(Editor& e, size_t count) {
  long growth = static_cast<long>(e.cur.size()) - static_cast<long>(e.fetched.size());
  if (static_cast<long>(e.buf.Length()) + growth + static_cast<long>(count) + 2 <=
      static_cast<long>(Capacity))
    return true;
  ShowError(e, "Edit buffer full");
  return false;
}

void FetchLine(Editor& e, int n) {
  e.line = std::clamp(n, 1, e.buf.LineCount());
  std::string_view t = e.buf.Line(e.line);
  if (t.size() > static_cast<size_t>(MaxLineLength)) {
    size_t space = t.substr(0, MaxLineLength).rfind(' ');
    int column =
        space == std::string_view::npos || space == 0 ? MaxLineLength : static_cast<int>(space) + 1;
    // When the break does not fit, the line stays whole (longer than the line buffer
    // holds: nothing more can be typed into it, but nothing of it is lost).
    bool wasModified = e.buf.Modified;
    if (e.buf.InsertBreak(e.line, column) == BreakResult::Done && !e.readOnly) {
      ShowError(e, "Line too long, CR inserted");
    }
    // In the viewer the break only shows the rest of the line: the text is no different.
    if (e.readOnly) e.buf.Modified = wasModified;
    e.redraw = true;
  }
  e.cur = e.fetched = std::string(e.buf.Line(e.line));
  e.columnAtFetch = e.column;
}

bool StoreLine(Editor& e, bool trim) {
  if (e.cur == e.fetched) return true;
  std::string t = e.cur;
  // Trailing spaces go only from a line that was edited: a line passed over keeps its bytes.
  if (trim) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  if (t.find_first_not_of(' ') == std::string::npos) t.clear();
  if (t == e.fetched) {
    e.cur = t;
    return true;
  }
  if (!e.buf.ReplaceLine(e.line, t)) {
    ShowError(e, "Edit buffer full");
    return false;
  }
  e.cur = e.fetched = t;
  return true;
}

void GoToLine(Editor& e, int n) {
  n = std::clamp(n, e.firstLine, std::max(e.firstLine, e.LastLine()));
  // A line that cannot go back into the buffer stays current, so nothing typed is lost.
  if (!StoreLine(e, true)) return;
  int h = e.Height();
  int top = e.top;
  if (n < top) top = n;
  if (n > top + h - 1) top = n - h + 1;
  if (e.buf.LineCount() <= h) top = 1;
  top = std::max(1, top);
  if (top != e.top) {
    e.top = top;
    e.redraw = true;
  }
  FetchLine(e, n);
}

void ScrollForContext(Editor& e) {
  int h = e.Height();
  // A window of one or two rows has no room for context: the line itself stays in it.
  int context = std::min((h - 1) / 4 + 1, (h - 1) / 2);
  int top = e.top;
  if (e.line - top < context) top = e.line - context;
  if (top + h - 1 - e.line < context) top = e.line + context - h + 1;
  top = std::clamp(top, 1, std::max(1, e.LastLine() - h + 1));
  if (e.buf.LineCount() <= h) top = 1;
  if (top != e.top) {
    e.top = top;
    e.redraw = true;
  }
}

void TypeText(Editor& e, std::string_view text) {
  for (char c : text) TypeChar(e, static_cast<uint8_t>(c));
}

EditResult EditFile(Session& s, const EditRequest& request) {
  Editor e(s, request);
  auto& st = s.editor;
  if (ExecutableName(e.fileName)) {
    e.result.Error = ui::Msg::TextFilesOnly;
    return e.result;
  }
  e.readOnly = ui::IsReadOnlyKind(e.kind);
  LoadOptions lo{.ReadOnlyKind = e.readOnly,
                 .RefuseReadOnly = !s.settings.ExpertMode && (e.kind == EditorKind::WindowEdit ||
                                                              e.kind == EditorKind::FullEdit)};
  LoadResult lr = LoadFile(s, e.fileName, lo, e.buf);
  if (ui::Msg m = LoadMessage(lr); m != ui::Msg{}) {
    e.result.Error = m;
    return e.result;
  }
  e.partial = lr == LoadResult::Partial;
  if (st.LogFileMode) {
    e.logOnDisk = lr == LoadResult::Loaded;
    if (e.logOnDisk) e.logBase = e.buf.Bytes();
  }

  // Overrides for this call.
  EditorState saved = st;
  if (e.kind == EditorKind::WindowEdit) {
    st.RightMargin = 36;
    st.WordWrap = true;
  }
  if (st.LogFileMode || st.TodoFileMode) st.WordWrap = true;
  if (st.TodoFileMode) st.TabWidth = 9;
  if (e.kind == EditorKind::MenuEdit) st.TabWidth = 33;
  if (st.LogFileMode) {
    std::string keys;
    auto add = [&](std::initializer_list<uint8_t> codes) {
      for (uint8_t c : codes) keys += static_cast<char>(c);
    };
    // A new log starts with its opening line; every log opens on a new line below a time
    // stamp, and counts as unchanged until the user types.
    if (lr == LoadResult::NewText) add({key::CtrlRightBracket, key::Esc, key::Enter});
    add({key::CtrlJ, key::CtrlK, key::Enter, key::CtrlJ, key::Esc, key::Enter, key::CtrlCaret,
         key::Esc});
    ui::StuffKeys(s, keys);
  }

  if (e.kind == EditorKind::TreeList) {
    e.firstLine = 8;
    e.lastAdjust = -1;
  }
  SetUpWindow(e, request);
  // While the editor is open the clock stands at the top row's right end; a window's
  // caller saves only the window, so the cells the clock covers are put back here.
  std::array<platform::Cell, 5> underClock{};
  const bool keepClockCells = !e.FullScreen();
  if (keepClockCells)
    for (int i = 0; i < 5; ++i) underClock[static_cast<size_t>(i)] = s.video.At(1, 76 + i);
  std::optional<EditorKind> oldWindow = s.input.EditorWindow;
  s.input.EditorWindow = e.kind;
  SetCursorShape(e);
  DrawFrame(e);
  FetchLine(e, e.firstLine);
  if (request.InitialLine != 0) GoToLine(e, request.InitialLine);
  if (e.FullScreen() || e.kind == EditorKind::WindowEdit) {
    s.input.BarStateShown.reset();
    ui::FKeyBar(s, ui::BarState::Plain);
  }

  while (!e.closing) Iterate(e);
  if (e.Editing()) StoreLine(e, true);

  // Put back the overrides; the settings changed by commands stay.
  if (e.kind == EditorKind::WindowEdit) {
    st.RightMargin = saved.RightMargin;
    st.WordWrap = saved.WordWrap;
  }
  if (saved.LogFileMode || saved.TodoFileMode) st.WordWrap = saved.WordWrap;
  if (saved.TodoFileMode || e.kind == EditorKind::MenuEdit) st.TabWidth = saved.TabWidth;
  if (e.kind == EditorKind::MenuEdit && e.savedOnce) {
    (void)s.dos.SetAttr(e.fileName,
                        platform::AttrReadOnly | platform::AttrHidden | platform::AttrArchive);
  }
  if (!e.readOnly && e.cutDone) (void)s.dos.Delete(ClipboardName(s));  // gone already is as good
  s.input.EditorWindow = oldWindow;
  if (keepClockCells)
    for (int i = 0; i < 5; ++i) s.video.At(1, 76 + i) = underClock[static_cast<size_t>(i)];
  s.input.EditorBlockMarked = s.input.EditorBlockHidden = false;
  return e.result;
}

EditResult EditFullScreen(Session& s, const std::string& fileName, ui::EditorKind kind) {
  int rows = s.screen.Video.ScreenRows;
  ui::SavedCursor cursor = ui::SaveCursor(s);
  uint8_t text = ui::SlotColor(s.screen, ui::Slot::EditorText);
  EditResult r;
  {
    ui::Box box(s, {1, 1, 80, rows},
                {.fill = text, .frame = text, .framed = false, .shadow = false});
    r = EditFile(s, {.FileName = fileName, .Kind = kind});
    // The editor followed a new terminal height: the screen goes back to the height it
    // had, so that what lay beneath comes back whole, and the resize stays pending for
    // the main loop, which lays the screen out anew as after any resize.
    if (s.screen.Video.ScreenRows != rows) {
      s.screen.Video.ScreenRows = rows;
      s.screen.Video.Font8x8 = rows >= 43;
      s.video.Resize(rows);
    }
  }
  ui::RestoreCursor(s, cursor);
  if (r.Error != ui::Msg{}) ui::ShowMessage(s, r.Error);
  return r;
}

}  // namespace pellmar::editor
