// Find and replace: the prompts, the search line by line without regard to letter case
// (the code page 437 letters folded to upper case), the replace question at each match
// and the message when nothing was found.
#include <algorithm>

#include "editor/editor_impl.hpp"
#include "fileops/copy_engine.hpp"
#include "platform/names.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

namespace {

// The question at a match: 'Y', 'N', 'A' or 'Q' (Esc counts as Quit).
char AskReplace(Editor& e, int matchColumn) {
  auto placement =
      matchColumn - e.hscroll <= 40 ? ui::Placement::RightHalf : ui::Placement::LeftHalf;
  uint8_t k = ui::AskChoice(e.s, "Replace?", {"Yes", "No", "All", "Quit"},
                            {.defaultKey = 'Y', .placement = placement, .help = HelpTopic(e)});
  return k == 0 ? 'Q' : static_cast<char>(k);
}

void ShowMatch(Editor& e, int column, int length) {
  ScrollForContext(e);
  if (e.column <= e.hscroll || e.column > e.hscroll + e.Width())
    e.hscroll = std::max(0, e.column - e.Width());
  DrawWindow(e);
  int row = e.firstRow + e.line - e.top;
  int col = e.firstCol + column - 1 - e.hscroll;
  int len = std::min(length, e.lastCol - col + 1);
  if (len > 0 && col >= e.firstCol)
    ui::PaintAttr(e.s, len, row, col, ui::SlotColor(e.s.screen, ui::Slot::MenuBar));
  DrawStatusLine(e);
}

}  // namespace

void Search(Editor& e, bool prompt, bool findOnly) {
  Session& s = e.s;
  auto& st = s.editor;
  bool tree = e.kind == ui::EditorKind::TreeList;
  std::string find = tree ? st.LastTreeFind : st.LastFind;
  // In the tree the name typed so far is what F2 and F3 look for.
  const bool byPrefix = tree && !e.treePrefix.empty();
  if (byPrefix) find = e.treePrefix;
  std::string repl = st.LastReplace;
  if (prompt) {
    int width = tree ? 12 : 26;
    bool cancelled = ui::PromptBox(s, tree ? " Find dir " : " Find text ", find,
                                   {.width = width, .help = HelpTopic(e)})
                         .cancelled;
    e.redraw = true;
    if (cancelled) return;
    if (!findOnly && ui::PromptBox(s, " Replace with ", repl,
                                   {.width = 26, .secondSlot = true, .help = HelpTopic(e)})
                         .cancelled) {
      return;
    }
  }
  if (find.empty()) return;
  (tree ? st.LastTreeFind : st.LastFind) = find;
  if (prompt) {
    st.LastWasReplace = !findOnly;
    if (!findOnly) st.LastReplace = repl;
  }

  int startLine = e.line;
  int line = e.line, col = e.column;
  if ((tree && prompt) || e.kind == ui::EditorKind::MenuEdit) {
    line = e.firstLine;
    col = 1;
  } else if (byPrefix) {
    // The cursor line's name begins with the prefix: the next one is looked for.
    line = e.line + 1;
    col = 1;
  }
  StoreLine(e, true);
  std::string needle = platform::DosUpper(find);
  int lastMatch = 0;
  bool all = false;
  int32_t started = ui::TimeOfDayMs(s);
  for (;;) {
    if (line > e.LastLine()) break;
    std::string_view text = e.LineText(line);
    if (col - 1 > static_cast<int>(text.size())) {
      ++line;
      col = 1;
      continue;
    }
    size_t pos = platform::DosUpper(text).find(needle, static_cast<size_t>(col - 1));
    if (pos == std::string::npos) {
      ++line;
      col = 1;
      continue;
    }
    lastMatch = line;
    if (line != e.line) GoToLine(e, line);
    int matchCol = static_cast<int>(pos) + 1;
    e.column = matchCol + static_cast<int>(needle.size());
    if (findOnly) break;

    if (!all) {
      ShowMatch(e, matchCol, static_cast<int>(needle.size()));
      char answer = AskReplace(e, matchCol);
      e.redraw = true;
      if (answer == 'Q' || answer == 0) break;
      if (answer == 'N') {
        col = e.column;
        continue;
      }
      if (answer == 'A') all = true;
    }
    // A long run of replacements can be stopped with a key; a short one never looks, so
    // keys typed ahead stay for the editor.
    if (all && ui::TimeOfDayMs(s) - started > 250 && fileops::AskStopProcess(s)) break;
    std::string replaced = e.cur;
    replaced.replace(pos, needle.size(), repl);
    if (replaced.size() > e.cur.size() && !RoomFor(e, replaced.size() - e.cur.size())) break;
    col = matchCol + static_cast<int>(repl.size());
    if (replaced.size() <= static_cast<size_t>(MaxLineLength)) {
      e.cur = replaced;
    } else {
      // Too long for the line buffer: put it into the text and fetch it again, which
      // breaks it.
      e.cur = replaced;
      StoreLine(e, false);
      FetchLine(e, line);
      e.redraw = true;
      // When the break came before the end of the replacement, the search goes on
      // after it in the next line, so that no replaced text is searched again.
      int first = static_cast<int>(e.cur.size());
      if (col > first + 1 && line < e.LastLine()) {
        col -= first;
        GoToLine(e, ++line);
      }
    }
    e.column = col;
  }
  if (lastMatch == 0) {
    GoToLine(e, startLine);
    ScrollForContext(e);
    if (e.FullScreen()) {
      DrawWindow(e);
      StatusMessage(e, find + " not found", true);
    }
  } else {
    ScrollForContext(e);
  }
  e.redraw = true;
}

}  // namespace pellmar::editor
