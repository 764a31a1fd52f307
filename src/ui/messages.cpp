// Numbered error and note messages. A number picks a phrase; errors (below 10001, and
// every number the table does not know) read "Unable to " + phrase in the error box with
// the buzz, notes show the phrase alone in the note box with the click. The box stands in
// the middle of the screen over whatever is open and waits for one key.
#include "ui/messages.hpp"

#include <algorithm>

#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

constexpr size_t MaxMessage = 80;
// The longest text the box shows whole: the box is six columns wider than its text.
constexpr int MaxShown = 74;
constexpr int FirstNote = 10001;

// The phrase of a number; known is false for numbers the table does not hold.
std::string Phrase(const Session& s, int number, bool& known) {
  known = true;
  const std::string& detail = s.screen.MessageDetail;
  switch (number) {
    case 1: return "locate drive";
    case 2: return "run " + detail;
    case 3: return "show all; too many files";
    case 4: return "attribute item";
    case 5: return "copy file";
    case 6: return "rename item";
    case 7: return "move item";
    case 8: return "remove item";
    case 9: return "make directory";
    case 10: return "complete operation";
    case 11: return "find " + detail;
    case 12: return "save panels";
    case 13: return "save file";
    case 14: return "make tree; too many dirs or levels";
    case 15: return "make tree; insufficient memory";
    case 16: return "change file";
    case 17: return "find current directory in tree";
    case 18: return "find directory";
    case 19: return "do; nothing tagged";
    case 20: return "do; no write rights?";
    case 21: return "rename; cannot use both '*' and '\\'";
    case 22: return "find; cannot use  ':' or '\\'";
    case 23: return "do; '*' or '?' must be last character in filter";
    case 24: return "do; ':\\' must be included to make a FULL path";
    case 51: return "do; directory is too long for proper QX navigation";
    case 52: return "do; directory does not exist";
    case 53: return "do; drive does not exist";
    case 54: return "do; use Setup (\x18" "F10) to create your Quick Directories list";
    case 101: return "read file";
    case 102: return "load file; too large";
    case 103: return "read file; for text files only";
    case 200: return "read help file " + s.prog.ProgramDirectory + s.prog.BaseName + ".HLP";
    case 300: return "open log; in use by another Pellmar user";
    case 500: return "do in non-expert mode";
    case 501: return "do with other panel's state";
    case 1000: return "continue; insufficient memory";
    case 10001: return "Panel states saved";
    case 10002: return "Not enough space available to swap Pellmar";
    case 20000: return detail;
    default: known = false; return "continue; internal error";
  }
}

bool InEditorWindow(const Session& s) { return s.input.EditorWindowKind != 0; }

}  // namespace

std::string MessageText(const Session& s, int number) {
  if (number == 0 && InEditorWindow(s)) return s.screen.MessageDetail.substr(0, MaxMessage);
  bool known = false;
  std::string phrase = Phrase(s, number, known).substr(0, MaxMessage);
  if (number < FirstNote || !known) phrase = "Unable to " + phrase;
  return phrase.substr(0, MaxMessage);
}

void ShowMessage(Session& s, int number) {
  FlushKeys(s);
  if (number == 0 && InEditorWindow(s) && s.screen.MessageDetail.empty()) return;

  bool known = false;
  Phrase(s, number, known);
  bool note = number >= FirstNote && known;
  std::string text = CutRight(MessageText(s, number), MaxShown);

  const ScreenState& st = s.screen;
  uint8_t fill, frame;
  const char* title;
  if (note) {
    Click(s);
    fill = Slot(st, 13);
    frame = Slot(st, 5);
    title = " Note ";
  } else {
    ErrorBuzz(s);
    fill = Slot(st, 10);
    frame = Slot(st, 11);
    title = " Error ";
  }

  SavedCursor cursor = SaveCursor(s);
  HideCursor(s);
  int len = static_cast<int>(text.size());
  int x1 = (80 - len) / 2 - 2;
  int y1 = st.Video.ScreenRows / 2 - 1;
  int x2 = x1 + len + 5, y2 = y1 + 2;
  OpenBox(s, s.screen.MessageBox, x1, y1, x2, y2, title, fill, frame, true, true);
  PutText(s, text, y1 + 1, x1 + 3, frame);

  if (WaitKey(s, false) == key::Esc) s.input.Cancelled = true;

  CloseBox(s, s.screen.MessageBox, x1, y1, x2, y2, true);
  RestoreCursor(s, cursor);
  s.screen.DeferredMessage = 0;
  s.screen.MessageDetail.clear();
}

}  // namespace pellmar::ui
