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

// Turns a message number into a text and shows it in a modal box. Phrase holds the table and
// reports whether it knows the number; MessageText adds the error prefix and limits the length;
// ShowMessage uses both to pick the colours, title and sound, then waits for a key. The editor's
// own text bypasses the table, but only while an editor window is open. Esc is passed on through
// the return value and the session's Cancelled flag.
constexpr size_t MaxMessage = 80;
// The longest text the box shows whole: the box is six columns wider than its text.
constexpr int MaxShown = 74;
// Being a note takes both a number from here on and an entry in the table.
constexpr int FirstNote = static_cast<int>(Msg::PanelStatesSaved);

// The phrase of a number; known is false for numbers the table does not hold.
std::string Phrase(const Session& s, Msg number, std::string_view detailText, bool& known) {
  // Assumed known until the default case says otherwise. Error phrases start in lower case because
  // they continue "Unable to "; notes are whole sentences of their own.
  known = true;
  std::string detail(detailText.substr(0, MaxMessage));
  switch (number) {
    case Msg::LocateDrive:
      return "locate drive";
    case Msg::RunDetail:
      return "run " + detail;
    case Msg::TooManyFiles:
      return "show all; too many files";
    case Msg::AttributeItem:
      return "attribute item";
    case Msg::CopyFile:
      return "copy file";
    case Msg::RenameItem:
      return "rename item";
    case Msg::MoveItem:
      return "move item";
    case Msg::RemoveItem:
      return "remove item";
    case Msg::MakeDirectory:
      return "make directory";
    case Msg::CompleteOperation:
      return "complete operation";
    case Msg::FindDetail:
      return "find " + detail;
    case Msg::SavePanels:
      return "save panels";
    case Msg::SaveFile:
      return "save file";
    case Msg::TreeTooLarge:
      return "make tree; too many dirs or levels";
    case Msg::TreeNoMemory:
      return "make tree; insufficient memory";
    case Msg::ChangeFile:
      return "change file";
    case Msg::DirectoryNotInTree:
      return "find current directory in tree";
    case Msg::FindDirectory:
      return "find directory";
    case Msg::NothingTagged:
      return "do; nothing tagged";
    case Msg::NoWriteRights:
      return "do; no write rights?";
    case Msg::RenameStarAndBackslash:
      return "rename; cannot use both '*' and '\\'";
    case Msg::FindColonOrBackslash:
      return "find; cannot use  ':' or '\\'";
    case Msg::FilterWildcardNotLast:
      return "do; '*' or '?' must be last character in filter";
    case Msg::MoveSourceStayed:
      return "move item; copied, but the source stayed";
    case Msg::NotFullPath:
      return "do; ':\\' must be included to make a FULL path";
    case Msg::PrintDetail:
      // No space is added here, unlike for "run " and "find ", so the detail must bring its own
      // separator, as in "; out of paper".
      return "print" + detail;
    case Msg::QuickDirTooLong:
      return "do; directory is too long for proper QX navigation";
    case Msg::NoSuchDirectory:
      return "do; directory does not exist";
    case Msg::NoSuchDrive:
      return "do; drive does not exist";
    case Msg::NoQuickDirectories:
      // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
      // F, 1 and 0 of "F10" would become part of it.
      return "do; use Setup (\x18"
             "F10) to create your Quick Directories list";
    case Msg::ReadFile:
      return "read file";
    case Msg::FileTooLarge:
      return "load file; too large";
    case Msg::TextFilesOnly:
      return "read file; for text files only";
    case Msg::ReadHelpFile:
      // Nothing is put between directory and name, so ProgramDirectory has to end with its
      // separator.
      return "read help file " + s.prog.ProgramDirectory + s.prog.BaseName + ".HLP";
    case Msg::LogInUse:
      return "open log; in use by another Pellmar user";
    case Msg::NonExpert:
      return "do in non-expert mode";
    case Msg::OtherPanelState:
      return "do with other panel's state";
    case Msg::InsufficientMemory:
      return "continue; insufficient memory";
    case Msg::PanelStatesSaved:
      return "Panel states saved";
    case Msg::NoSwapSpace:
      return "Not enough space available to swap Pellmar";
    case Msg::Detail:
      return detail;
    default:
      // EditorDetail has no case above, so outside an editor window it lands here as well and
      // reads as an internal error.
      known = false;
      return "continue; internal error";
  }
}

bool InEditorWindow(const Session& s) { return s.input.EditorWindow.has_value(); }

}  // namespace

std::string MessageText(const Session& s, Msg number, std::string_view detail) {
  // Inside an editor window the text goes out without "Unable to ".
  if (number == Msg::EditorDetail && InEditorWindow(s))
    return std::string(detail.substr(0, MaxMessage));
  bool known = false;
  std::string phrase = Phrase(s, number, detail, known).substr(0, MaxMessage);
  // CopyFile (5) becomes "Unable to copy file". A number such as 15000 lies in the note range but
  // is not in the table, so it gets the prefix too.
  if (static_cast<int>(number) < FirstNote || !known) phrase = "Unable to " + phrase;
  // Cut a second time because the prefix adds ten characters: a phrase of 75 would otherwise come
  // out at 85.
  return phrase.substr(0, MaxMessage);
}

bool ShowMessage(Session& s, Msg number, const MessageOptions& options) {
  // Keys typed ahead are dropped first, or one of them would dismiss the box before it could be
  // read.
  FlushKeys(s);
  // An editor message without text counts as acknowledged: no sound, no box, and a deferred
  // message stays pending.
  if (number == Msg::EditorDetail && InEditorWindow(s) && options.detail.empty()) return true;

  bool known = false;
  // Called only for known; the phrase itself is thrown away, since MessageText does not pass the
  // flag on.
  Phrase(s, number, options.detail, known);
  bool note = static_cast<int>(number) >= FirstNote && known;
  // At the full 74 characters x1 is (80 - 74) / 2 - 2 = 1 and x2 is 80, so the box just fills the
  // width.
  std::string text = CutRight(MessageText(s, number, options.detail), MaxShown);

  const ScreenState& st = s.screen;
  uint8_t fill, frame;
  const char* title;
  if (note) {
    Click(s);
    fill = SlotColor(st, Slot::DialogFill);
    frame = SlotColor(st, Slot::DialogFrame);
    title = " Note ";
  } else {
    ErrorBuzz(s);
    fill = SlotColor(st, Slot::ErrorFill);
    frame = SlotColor(st, Slot::ErrorFrame);
    title = " Error ";
  }

  SavedCursor cursor = SaveCursor(s);
  HideCursor(s);
  int len = static_cast<int>(text.size());
  // "Unable to copy file" has 19 characters: the box runs from column 28 to 52 and the text starts
  // at 31.
  int x1 = (80 - len) / 2 - 2;
  int y1 = st.Video.ScreenRows / 2 - 1;
  int x2 = x1 + len + 5, y2 = y1 + 2;
  bool escaped = false;
  {
    // The message has a handle of its own, so it can stand over an open menu or prompt without
    // disturbing what they saved. The block closes it before the cursor is restored.
    Box box(s, s.screen.MessageBox, {x1, y1, x2, y2},
            {.title = title, .fill = fill, .frame = frame});
    PutText(s, text, y1 + 1, x1 + 3, frame);
    escaped = WaitKey(s, false) == key::Esc;
    // Other keys leave Cancelled as it was, so the return value is what tells how this box ended.
    if (escaped) s.input.Cancelled = true;
  }
  RestoreCursor(s, cursor);
  // Once any box has been shown, a message still waiting to be shown is dropped.
  s.screen.DeferredMessage.reset();
  return !escaped;
}

}  // namespace pellmar::ui
