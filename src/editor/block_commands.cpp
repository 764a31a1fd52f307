// The line block and the commands on it: marking, copy, move, delete, write to a file,
// read a file in, cut to and paste from the clipboard file, and the line transformations
// (case, justification, shift, tabs) on the current line or every line of the block.
#include <algorithm>

#include "editor/edit_file.hpp"
#include "editor/editor_impl.hpp"
#include "fileops/copy_engine.hpp"
#include "session/session.hpp"
#include "ui/fkey_bar.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::editor {

namespace {

// Carries out editor commands on whole lines. BlockCommand marks, copies, moves, deletes and
// exchanges lines with files, while ApplyLineCommand turns a command or menu answer into a
// one-letter operation that ApplyToLines runs through Transform. Lines count from 1 and a block
// includes both its ends. The cursor line is edited in e.cur, with e.fetched as the text last
// taken from the buffer, so StoreLine has to run before buffer lines are read or shifted, and both
// copies are reloaded after lines are inserted or removed.
int Len(const std::string& t) { return static_cast<int>(t.size()); }

// An empty result means there is nothing to do: it comes from a cancelled prompt and also from a
// name of blanks only, which Trim reduces to nothing.
std::string AskName(Editor& e, const char* title) {
  std::string name;
  bool cancelled =
      ui::PromptBox(e.s, title, name,
                    {.width = 30, .maxLength = 64, .emptyCancels = true, .help = HelpTopic(e)})
          .cancelled;
  e.redraw = true;
  if (cancelled) return {};
  return ui::Trim(name);
}

// Whole lines of bytes: a text that does not end in a line end gets the buffer's own.
std::string WholeLines(const Editor& e, std::string bytes) {
  if (!bytes.empty() && bytes.back() != '\n') bytes += e.buf.NewLineEnd();
  return bytes;
}

// Counts line feeds, so a last line without one is not counted; InsertLines is therefore given
// text that has been through WholeLines.
int CountLines(std::string_view bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// Puts whole lines in front of the cursor line and marks them as the block.
bool InsertLines(Editor& e, const std::string& bytes, bool hidden) {
  // Commits the edited cursor line first, since e.cur is overwritten below and the pending edit
  // would be lost.
  StoreLine(e, true);
  if (!RoomFor(e, bytes.size())) return false;
  int at = e.line;
  if (!e.buf.InsertAtLine(at, bytes)) {
    ShowError(e, "Edit buffer full");
    return false;
  }
  int n = CountLines(bytes);
  if (n > 0) e.buf.Block = {at, at + n - 1, hidden};
  e.line = at;
  e.column = 1;
  e.cur = e.fetched = std::string(e.buf.Line(at));
  e.redraw = true;
  return true;
}

// Does nothing without a visible block or with the cursor inside it, past its first line. The copy
// goes in before the original is removed, so a move also needs room for a second copy of the
// block.
void CopyOrMove(Editor& e, bool move) {
  EditBlock b = e.buf.Block;
  if (!b.Visible()) return;
  if (e.line > b.Begin && e.line <= b.End) return;
  StoreLine(e, true);
  std::string bytes = e.buf.LinesBytes(b.Begin, b.End);
  int count = b.End - b.Begin + 1;
  if (!RoomFor(e, bytes.size())) return;
  int at = e.line;
  e.buf.InsertAtLine(at, bytes);
  if (move) {
    EditBlock old = b;
    if (old.Begin >= at) {
      old.Begin += count;
      old.End += count;
    }
    e.buf.RemoveLines(old.Begin, old.End);
    if (old.Begin < at) at -= count;
  }
  e.buf.Block = {at, at + count - 1};
  e.line = at;
  e.column = 1;
  e.cur = e.fetched = std::string(e.buf.Line(at));
  e.redraw = true;
}

// The caller must have set the block. Its bounds are copied first because Clear wipes them and the
// cursor still has to go to the old Begin.
void DeleteBlock(Editor& e) {
  EditBlock b = e.buf.Block;
  StoreLine(e, true);
  e.buf.RemoveLines(b.Begin, b.End);
  e.buf.Block.Clear();
  if (e.buf.Text().size() < 2 && e.buf.LineCount() > 1) e.buf.RemoveLines(2, e.buf.LineCount());
  // When the block reached the end of the text, Begin may no longer exist, so the cursor falls
  // back to the last line.
  e.line = std::min(b.Begin, e.buf.LineCount());
  e.column = 1;
  e.cur = e.fetched = std::string(e.buf.Line(e.line));
  if (e.line < e.top) e.top = std::max(1, e.line);
  e.redraw = true;
}

bool WriteBytes(Editor& e, const std::string& name, const std::string& bytes) {
  return SaveBytesSafely(e.s, name, bytes) == 0;
}

// False means a failure the caller must report. A file too big for the remaining room is reported
// here and gives true with empty bytes, so callers insert nothing and show no second message.
bool ReadBytes(Editor& e, const std::string& name, std::string& bytes) {
  size_t room = Capacity > e.buf.Length() ? Capacity - e.buf.Length() : 0;
  int err = ReadWholeFile(e.s, name, room, bytes);
  if (err == platform::ErrInsufficientMemory) {
    ShowError(e, "Edit buffer full");
    bytes.clear();
    return true;  // reported already
  }
  if (err != 0) return false;
  // Drops one closing Ctrl-Z, the old DOS end-of-file mark, which would otherwise be inserted as
  // text.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
  return true;
}

// ---------------------------------------------------------------------------------------
// Line operations

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
// Only ASCII letters count, so other bytes pass through the case changes untouched.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

std::string RightTrim(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// A line of nothing but spaces returns its full length, so left justification empties it.
int LeadingSpaces(const std::string& t) {
  size_t n = t.find_first_not_of(' ');
  return static_cast<int>(n == std::string::npos ? t.size() : n);
}

// Pads to the next multiple of width, which must be at least 1 as it is a divisor. With width 8, a
// tab after "ab" becomes 6 spaces, and a tab after exactly 8 characters becomes 8 more.
std::string Detab(const std::string& t, int width) {
  std::string out;
  for (char c : t) {
    if (c == '\t') {
      size_t stop = (out.size() / static_cast<size_t>(width) + 1) * static_cast<size_t>(width);
      out.append(stop - out.size(), ' ');
    } else {
      out += c;
    }
  }
  // A line the tabs would take past the line buffer keeps its tabs.
  return out.size() > static_cast<size_t>(MaxLineLength) ? t : out;
}

// Holds back spaces in run until either a tab stop turns them into one tab or another character
// puts them out unchanged. With width 4, "ab  cd" becomes "ab", a tab and "cd". Quoted text keeps
// its spaces, and a space that ends the line is never converted.
std::string Entab(const std::string& t, int width) {
  std::string out, run;
  char quote = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (quote == 0 && c == ' ' && i + 1 < t.size()) {
      run += ' ';
      // The run ends just before a tab stop (the columns 1 + k * width).
      if ((i + 1) % static_cast<size_t>(width) == 0) {
        out += '\t';
        run.clear();
      }
      continue;
    }
    out += run;
    run.clear();
    if (quote == 0 && (c == '"' || c == '\'')) {
      // A double quote after a backslash does not close a string; a single quote closes one
      // regardless.
      quote = c;
    } else if (quote != 0 && c == quote && !(c == '"' && i > 0 && t[i - 1] == '\\')) {
      quote = 0;
    }
    out += c;
  }
  return out + run;
}

// Applies one transformation to a line; false when it needs room that is not there.
bool Transform(Editor& e, char op, std::string& t) {
  const auto& st = e.s.editor;
  int margin = st.RightMargin;
  std::string before = t;
  switch (op) {
    case 'U':
      for (char& c : t)
        if (IsLower(c)) c = static_cast<char>(c - 32);
      break;
    // Lower case uses the small letter because 'L' already stands for left justification.
    case 'l':
      for (char& c : t)
        if (IsUpper(c)) c = static_cast<char>(c + 32);
      break;
    case 'I':
      for (char& c : t)
        c = IsLower(c) ? static_cast<char>(c - 32) : IsUpper(c) ? static_cast<char>(c + 32) : c;
      break;
    case '<':
      if (!t.empty() && t[0] == ' ') t.erase(0, 1);
      break;
    case '>':
      if (Len(t) < MaxLineLength) t.insert(0, 1, ' ');
      break;
    case 'L':
      t.erase(0, static_cast<size_t>(LeadingSpaces(t)));
      break;
    // Leading spaces count as part of the text. With margin 70, a line of 10 characters gets 60
    // spaces in front; one at or past the margin is only trimmed.
    case 'R':
      t = RightTrim(t);
      if (Len(t) < margin) t.insert(0, static_cast<size_t>(margin - Len(t)), ' ');
      break;
    case 'C': {
      t = RightTrim(t);
      std::string text = t.substr(static_cast<size_t>(LeadingSpaces(t)));
      int len = Len(text);
      // With margin 70, a text of 4 characters gets (70 - 4) / 2 = 33 spaces; a text as long as
      // the margin starts at column 1.
      t = len < margin ? std::string(static_cast<size_t>((margin - len) / 2), ' ') + text : text;
      break;
    }
    case 'D':
      t = Detab(t, st.TabWidth);
      break;
    case 'E':
      t = Entab(t, st.TabWidth);
      break;
    default:
      break;
  }
  // The buffer still holds the fetched text, so growth from typing not yet stored is added.
  // Fetched 10, edited to 14, transformed to 20: 6 + 4 = 10 bytes are needed. On refusal the line
  // gets its old text back.
  long growth = static_cast<long>(t.size()) - static_cast<long>(before.size());
  if (growth > 0 &&
      !e.buf.RoomFor(static_cast<size_t>(growth) +
                     (e.cur.size() > e.fetched.size() ? e.cur.size() - e.fetched.size() : 0))) {
    t = before;
    return false;
  }
  return true;
}

char MenuChoice(Editor& e, const char* what, std::initializer_list<std::string_view> items,
                char& remembered) {
  std::string title = std::string(e.buf.Block.Visible() ? "Block" : "Line") + what;
  uint8_t k = ui::AskChoice(e.s, title, items,
                            {.defaultKey = static_cast<uint8_t>(remembered), .help = HelpTopic(e)});
  e.redraw = true;
  if (k == 0) return 0;
  remembered = static_cast<char>(k);
  return remembered;
}

// Without a visible block it changes the cursor line and steps down, so repeating the command
// walks through the text. With one, it makes each line current in turn. A line that lacks room
// stays as it was and the rest continue, with one error at the end.
void ApplyToLines(Editor& e, char op) {
  bool full = false;
  auto one = [&] {
    std::string t = e.cur;
    if (!Transform(e, op, t)) full = true;
    e.cur = t;
    StoreLine(e, true);
    if (op == 'C') e.column = 1;
  };
  if (!e.buf.Block.Visible()) {
    one();
    if (full) ShowError(e, "Edit buffer full");
    if (e.line < e.LastLine()) {
      GoToLine(e, e.line + 1);
    } else {
      e.column = Len(e.cur) + 1;
    }
    return;
  }
  EditBlock b = e.buf.Block;
  GoToLine(e, b.Begin);
  ui::FKeyBar(e.s, ui::BarState::Message, "Working...");
  int32_t started = ui::TimeOfDayMs(e.s);
  for (int l = b.Begin; l <= b.End; ++l) {
    one();
    if (l >= e.buf.LineCount()) break;
    GoToLine(e, l + 1);
    // The user is asked about stopping only after a quarter of a second; lines already changed
    // stay changed.
    if (ui::TimeOfDayMs(e.s) - started > 250 && fileops::AskStopProcess(e.s)) break;
  }
  if (full) ShowError(e, "Edit buffer full");
  e.s.input.BarStateShown.reset();
  ui::FKeyBar(e.s, ui::BarState::Plain);
  e.redraw = true;
}

}  // namespace

std::string ClipboardName(Session& s) {
  return s.prog.TempFileName.empty() ? s.prog.BaseName + ".TMP" : s.prog.TempFileName;
}

void BlockCommand(Editor& e, Cmd c) {
  // A reference, so assignments to b change the buffer's own block.
  EditBlock& b = e.buf.Block;
  switch (c) {
    case Cmd::BlockBegin:
      StoreLine(e, true);
      b.Begin = e.line;
      b.Hidden = false;
      if (b.End < b.Begin) b.End = 0;
      e.redraw = true;
      return;
    case Cmd::BlockEnd:
      StoreLine(e, true);
      b.End = e.line - 1;
      b.Hidden = false;
      if (b.End < b.Begin) b.End = 0;
      e.redraw = true;
      return;
    case Cmd::BlockHide:
      if (b.Defined()) b.Hidden = !b.Hidden;
      e.redraw = true;
      return;
    case Cmd::BlockCopy:
      return CopyOrMove(e, false);
    case Cmd::BlockMove:
      return CopyOrMove(e, true);
    case Cmd::BlockDelete:
      if (b.Visible()) return DeleteBlock(e);
      // With no visible block the cursor line goes instead, and a hidden block consisting of just
      // that line is cleared with it. The last line is only emptied, never removed.
      if (b.Defined() && b.Begin == e.line && b.End == e.line) b.Clear();
      if (e.line >= e.buf.LineCount()) {
        e.cur.clear();
      } else {
        e.cur = e.fetched;
        e.buf.DeleteLine(e.line);
        e.cur = e.fetched = std::string(e.buf.Line(e.line));
        e.redraw = true;
      }
      return;
    case Cmd::BlockWrite: {
      if (!b.Visible()) return ui::ErrorBuzz(e.s);
      std::string name = AskName(e, " Write to ");
      if (name.empty()) return;
      StoreLine(e, true);
      if (!WriteBytes(e, name, e.buf.LinesBytes(b.Begin, b.End)))
        ShowError(e, "Unable to write " + name);
      return;
    }
    case Cmd::FileRead: {
      // Refused while a block is visible, since inserting would replace its marks.
      if (b.Visible()) return ui::ErrorBuzz(e.s);
      std::string name = AskName(e, " Read from ");
      if (name.empty()) return;
      std::string bytes;
      if (!ReadBytes(e, name, bytes)) return ShowError(e, "Unable to read " + name);
      if (!bytes.empty()) InsertLines(e, WholeLines(e, bytes), false);
      return;
    }
    case Cmd::Cut: {
      StoreLine(e, true);
      EditBlock cut = b;
      if (!cut.Visible()) {
        if (e.line >= e.buf.LineCount()) return;
        cut = {e.line, e.line};
      }
      std::string name = ClipboardName(e.s);
      // The file must be written before the text is deleted, so a failed write leaves the text in
      // the buffer.
      if (!WriteBytes(e, name, e.buf.LinesBytes(cut.Begin, cut.End)))
        return ShowError(e, "Unable to cut " + name);
      e.clipboardFilled = e.cutDone = true;
      b = cut;
      return DeleteBlock(e);
    }
    case Cmd::Paste: {
      if (!e.clipboardFilled) return;
      // Cleared at once, so one cut serves one paste.
      e.clipboardFilled = false;
      std::string name = ClipboardName(e.s), bytes;
      if (!ReadBytes(e, name, bytes)) return ShowError(e, "Unable to paste " + name);
      if (!bytes.empty()) InsertLines(e, WholeLines(e, bytes), true);
      return;
    }
    default:
      return;
  }
}

void ApplyLineCommand(Editor& e, Cmd c) {
  auto& st = e.s.editor;
  char op = 0;
  switch (c) {
    case Cmd::UpperCase:
      op = 'U';
      break;
    case Cmd::InvertCase:
      op = 'I';
      break;
    case Cmd::LowerCase:
      op = 'l';
      break;
    case Cmd::CenterLine:
      op = 'C';
      break;
    case Cmd::CaseMenu:
      switch (MenuChoice(e, " case?", {"Upper", "Invert", "Lower"}, st.CaseChoice)) {
        case 'U':
          op = 'U';
          break;
        case 'I':
          op = 'I';
          break;
        case 'L':
          op = 'l';
          break;
        default:
          return;
      }
      break;
    case Cmd::JustifyMenu:
      // The menu letters L, C and R are themselves Transform operations, as are D and E of the tab
      // menu; the case and shift menus need translating because their L and R would justify. A
      // cancelled menu gives 0 and nothing is applied.
      op = MenuChoice(e, " justify?", {"Left", "Center", "Right"}, st.JustifyChoice);
      break;
    case Cmd::ShiftMenu:
      switch (MenuChoice(e, " shift?", {"Left", "Right"}, st.ShiftChoice)) {
        case 'L':
          op = '<';
          break;
        case 'R':
          op = '>';
          break;
        default:
          return;
      }
      break;
    case Cmd::TabMenu:
      op = MenuChoice(e, " tab?", {"Detab", "Entab"}, st.TabChoice);
      break;
    default:
      return;
  }
  if (op != 0) ApplyToLines(e, op);
}

}  // namespace pellmar::editor
