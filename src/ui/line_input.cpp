// The line input field. It edits a text in place, one key per cycle, and hands back to the
// caller every key that the options of the call say ends the input. "The panels' command
// line" is the command-line mode with FullDosScreen off: there most keys that are not editing keys
// end the input so that the panel routine can dispatch them. Positions are 1-based; the cursor may
// stand up to one place behind the maximum length.
#include "ui/line_input.hpp"

#include <algorithm>

#include "platform/names.hpp"
#include "platform/shell_quote.hpp"
#include "session/session.hpp"
#include "ui/format.hpp"
#include "ui/keyboard.hpp"
#include "ui/menus.hpp"
#include "ui/screen.hpp"

namespace pellmar::ui {

namespace {

constexpr size_t MaxFieldText = 128;
constexpr size_t MaxResult = 127;

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool InRange(uint8_t k, int lo, int hi) { return k >= lo && k <= hi; }

// Codes that end the panels' command line when no earlier rule took them: they are panel
// commands (F11, F12 and their forms give the hotkey codes 133..142 directly).
bool EndsPanelCommandLine(uint8_t k) {
  using namespace key;
  return InRange(k, CtrlA, CtrlZ) || k == AltEquals || k == CtrlPgUp ||
         InRange(k, CtrlShiftF1, CtrlShiftF10) || InRange(k, AltLeftBracket, WidthLeft) ||
         InRange(k, AltSemicolon, AltBacktick) || InRange(k, OtherPanelToggle, RescanRight) ||
         InRange(k, F1, F10) || k == WidthRight || k == SwapPanels || k == PgUp || k == PgDn ||
         InRange(k, ShiftF1, AltF10) || k == CtrlPgDn;
}

struct Field {
  Session& s;
  const LineInputOptions& o;
  int row, col, width, maxLen;
  uint8_t attr;
  bool cmdLine, panelCmd;
  std::string text;
  std::string entryText;  // what Esc brings back: the text at entry, or the last recalled line
  int cursor = 1;
  int scroll = 0;
  bool insert = true;
  bool firstKeyReplaces = false;
  bool cursorToEnd = false;
  int historyIndex = 0;

  int Len() const { return static_cast<int>(text.size()); }
  char At(int pos) const {
    return pos >= 1 && pos <= Len() ? text[static_cast<size_t>(pos - 1)] : ' ';
  }

  void StartState() {
    firstKeyReplaces = !(cmdLine || o.nameList || o.overwrite);
    cursorToEnd = cmdLine || o.nameList;
  }

  void Draw(bool marked) {
    bool password = s.input.PasswordPromptActive;
    for (int i = 1; i <= width; ++i) {
      int pos = scroll + i;
      bool inText = pos <= Len();
      char ch = inText ? (password ? '*' : text[static_cast<size_t>(pos - 1)]) : ' ';
      uint8_t a = inText && marked ? SlotColor(s.screen, Slot::CursorBar) : attr;
      PutText(s, std::string_view(&ch, 1), row, col + i - 1, a);
    }
  }

  // Puts c at the cursor, padding with spaces when the cursor stands past the text.
  void InsertAt(std::string_view piece) {
    if (cursor - 1 > Len()) text.append(static_cast<size_t>(cursor - 1 - Len()), ' ');
    text.insert(static_cast<size_t>(cursor - 1), piece);
    cursor += static_cast<int>(piece.size());
  }

  void EraseAt(int pos) {
    if (pos >= 1 && pos <= Len()) text.erase(static_cast<size_t>(pos - 1), 1);
  }

  void TypeChar(char c) {
    if (insert) {
      if (Len() < maxLen && std::max(Len(), cursor - 1) < maxLen) {
        InsertAt(std::string_view(&c, 1));
      } else {
        Click(s);
      }
    } else if (cursor <= maxLen) {
      if (cursor > Len()) {
        InsertAt(std::string_view(&c, 1));
      } else {
        text[static_cast<size_t>(cursor - 1)] = c;
        ++cursor;
      }
    } else {
      Click(s);
    }
  }

  void WordLeft() {
    if (cursor <= 1) return;
    --cursor;
    while (cursor > 1 && (cursor > Len() || !IsWordChar(At(cursor)))) --cursor;
    while (cursor > 1 && IsWordChar(At(cursor - 1))) --cursor;
  }

  void WordRight() {
    if (cursor > Len()) return;
    ++cursor;
    while (cursor <= Len() && IsWordChar(At(cursor))) ++cursor;
    while (cursor <= Len() && !IsWordChar(At(cursor))) ++cursor;
  }

  void Recall(bool older) {
    int count =
        std::clamp(s.lists.HistoryCount, 0, static_cast<int>(s.lists.CommandHistory.size()));
    if (count == 0) return;
    historyIndex += older ? -1 : 1;
    if (historyIndex < 1) historyIndex = count;
    if (historyIndex > count) historyIndex = 1;
    text = s.lists.CommandHistory[static_cast<size_t>(historyIndex - 1)].substr(0, MaxFieldText);
    entryText = text;  // the recalled line counts as the caller's text
    cursor = 1;
    cursorToEnd = true;
  }

  // The name of an entry as it goes into the field: on the command line the host name
  // (or path) quoted for the shell, elsewhere the DOS name.
  std::string EntryWord(const panels::FileEntry& e, bool withPaths) {
    const auto& p = s.ActiveP();
    if (cmdLine || o.shellNames) {
      std::string word =
          platform::ShellWord(s.dos, AddBackslash(p.Path) + panels::PlainName(e), withPaths);
      if (!word.empty()) return word;
    }
    std::string name = (withPaths ? AddBackslash(p.Path) : std::string()) + panels::PlainName(e);
    return panels::IsDirectory(e) && !e.Tagged ? name : LowerText(name);
  }

  // The active panel's tagged names (or the current entry's) at the cursor.
  void InsertNames(bool withPaths) {
    const auto& p = s.ActiveP();
    int n = std::min<int>(p.Count, static_cast<int>(p.Entries.size()));
    std::string names;
    for (int i = 0; i < n; ++i) {
      const auto& e = p.Entries[static_cast<size_t>(i)];
      if (e.Tagged) names += EntryWord(e, withPaths) + " ";
    }
    if (names.empty()) {
      if (p.Current < 1 || p.Current > n) {
        Click(s);
        return;
      }
      const auto& e = p.Entries[static_cast<size_t>(p.Current - 1)];
      if (panels::IsPlaceholder(e)) {
        Click(s);
        return;
      }
      names = EntryWord(e, withPaths) + " ";
    }
    if (cursor > 1 && cursor - 1 <= Len() && At(cursor - 1) != ' ') names = " " + names;
    if (Len() + static_cast<int>(names.size()) + 1 > maxLen) {
      Click(s);
      return;
    }
    InsertAt(names);
  }
};

}  // namespace

LineInputResult LineInput(Session& s, int row, int column, std::string& text,
                          const LineInputOptions& o) {
  auto& in = s.input;
  LineInputResult r;
  const bool cmdLine = o.mode == FieldMode::CommandLine;
  const bool form = o.mode == FieldMode::Form;
  const bool prompt = o.mode == FieldMode::Prompt;
  const int width = std::max(o.width, 1);
  const int maxLength = o.maxLength > 0 ? o.maxLength : width;
  const bool upperCase = o.upperCase;
  int startCursor = o.startCursor;
  in.Cancelled = false;

  Field f{s,
          o,
          row,
          column,
          width,
          maxLength,
          o.attr,
          cmdLine,
          cmdLine && !in.FullDosScreen,
          text.substr(0, MaxFieldText),
          {}};
  f.cursor = std::max(1, startCursor);
  f.insert = !o.overwrite;
  f.StartState();
  f.historyIndex = s.lists.HistoryCount + 1;
  SavedCursor entryCursor = SaveCursor(s);
  f.entryText = f.text;
  const bool formOrPrompt = form || prompt || in.FullDosScreen;

  uint8_t key = 0;
  bool done = false;
  while (!done) {
    if (f.insert) {
      FieldCursor(s);
    } else {
      HalfCursor(s);
    }
    // The cursor starts behind the text where the caller asked for it, before it is shown.
    if (f.cursorToEnd) {
      f.cursorToEnd = false;
      if (startCursor <= 1 && f.Len() + column <= 80) f.cursor = f.Len() + 1;
    }
    startCursor = 1;
    f.cursor = std::min(f.cursor, maxLength + 1);
    if (f.scroll + width < f.cursor) f.scroll = f.cursor - width - 1;
    if (f.cursor < f.scroll + 1) f.scroll = f.cursor - 1;
    f.Draw(f.firstKeyReplaces);
    GotoXY(s, column + f.cursor - f.scroll - 1, row);

    in.EndOnResize = f.panelCmd;
    key = WaitKey(s, o.updateBar);
    in.EndOnResize = false;
    if (in.InputClosed) {
      // Nothing more will be typed: leave as with Esc on an unchanged field.
      f.text.clear();
      r.cancelled = true;
      key = key::Esc;
      break;
    }
    // Only typed characters change case: an extended key (Alt+0 is 129) keeps its code.
    if (upperCase && (key < 128 || in.LastKeyChar)) key = platform::DosUpper(key);
    bool ctrlShiftKey = (in.LastShift & platform::ShiftCtrl) &&
                        (in.LastShift & (platform::ShiftLeft | platform::ShiftRight));

    if (f.firstKeyReplaces && key != key::F1) {
      f.firstKeyReplaces = false;
      if (InRange(key, 32, 125) || in.LastKeyChar || key == key::Del) {
        f.text.clear();
        f.cursor = 1;
      }
    }

    if (in.LastKeyChar && !(f.panelCmd && o.quickSearch)) {
      // A character of 128 or more is typed, never taken for the extended key of its code.
      f.TypeChar(static_cast<char>(key));
    } else if ((key == key::F3 || key == key::F4) && o.viewEditKeysEnd) {
      done = true;
    } else if (f.panelCmd && AltCodeChar(key) != 0) {
      key = static_cast<uint8_t>(AltCodeChar(key));
      r.altKey = true;
      done = true;
    } else if (cmdLine &&
               ((in.CtrlShiftBar && ShiftState(s, ShiftQuery::CtrlShift)) || ctrlShiftKey)) {
      if (InRange(key, key::CtrlF1, key::CtrlF10)) {
        key = static_cast<uint8_t>(key - key::CtrlF1 + key::F11);
        done = true;
      }
    } else if (InRange(key, 32, 126) || in.LastKeyChar ||
               (o.anyKeyTyped && key != key::Enter && key != key::Backspace && key != key::F1)) {
      char c = static_cast<char>(key);
      if (f.panelCmd && o.quickSearch) {
        done = true;
      } else if (f.panelCmd && f.text.empty() &&
                 std::string_view("*+-/=?").find(c) != std::string_view::npos) {
        done = true;
      } else if (cmdLine && f.text.empty() && key == '`') {
        if (s.hooks.HistoryMenu(s, f.text)) {
          key = key::Enter;
          done = true;
        }
      } else if (cmdLine && f.text.empty() && key == '~') {
        in.LastKey = key;
        if (s.hooks.CommandsMenu(s, f.text)) {
          key = key::Enter;
        } else if (in.LastKey == key::CtrlY) {
          key = key::CtrlY;  // edit the commands file
        }
        // Otherwise the menu was left: the input ends with the "~" that opened it.
        done = true;
      } else {
        f.TypeChar(c);
      }
    } else if (InRange(key, key::Alt1, key::Alt7) || key == key::Alt0) {
      done = form;
    } else if (key == key::CtrlBackslash) {
      done = !prompt;
    } else if (key == key::F1) {
      s.hooks.ShowHelp(s, o.help);
    } else if (key == key::CtrlBackspace) {
      if (f.cursor > 1) {
        f.EraseAt(--f.cursor);
        while (f.cursor > 1 && IsWordChar(f.At(f.cursor - 1))) f.EraseAt(--f.cursor);
      }
    } else if (key == key::CtrlT) {
      if (f.text.empty()) {
        done = cmdLine;
      } else if (f.cursor <= f.Len()) {
        if (!IsWordChar(f.At(f.cursor))) ++f.cursor;
        while (f.cursor <= f.Len() && IsWordChar(f.At(f.cursor))) f.EraseAt(f.cursor);
        if (f.cursor <= f.Len() && !IsWordChar(f.At(f.cursor))) f.EraseAt(f.cursor);
      }
    } else if (key == key::CtrlEnter) {
      if (o.ctrlEnterAsEnter) {
        key = key::Enter;
        r.ctrlEnter = true;
        done = true;
      } else if (f.panelCmd || o.nameList) {
        f.InsertNames(false);
      }
    } else if (key == key::CtrlE || key == key::CtrlX) {
      if (cmdLine) f.Recall(key == key::CtrlE);
    } else if (key == key::Left || key == key::Right) {
      if (f.panelCmd && !form) {
        done = true;
      } else if (key == key::Left) {
        if (f.cursor > 1) --f.cursor;
      } else {
        ++f.cursor;
      }
    } else if (key == key::CtrlLeft || key == key::CtrlRight) {
      if (formOrPrompt) {
        if (key == key::CtrlLeft) {
          f.WordLeft();
        } else {
          f.WordRight();
        }
      } else if (key == key::CtrlLeft) {
        if (f.cursor > 1) --f.cursor;
      } else {
        ++f.cursor;
      }
    } else if (key == key::Home || key == key::End) {
      if (f.panelCmd) {
        done = true;
      } else {
        f.cursor = key == key::Home ? 1 : f.Len() + 1;
      }
    } else if (key == key::CtrlHome || key == key::CtrlEnd) {
      if (formOrPrompt) {
        f.cursor = key == key::CtrlHome ? 1 : f.Len() + 1;
      } else if (key == key::CtrlHome) {
        f.WordLeft();
      } else {
        f.WordRight();
      }
    } else if (key == key::Ins) {
      if (formOrPrompt && !o.overwrite) {
        f.insert = !f.insert;
      } else {
        done = f.panelCmd;
      }
    } else if (key == key::Del) {
      f.EraseAt(f.cursor);
    } else if (key == key::Backspace) {
      if (o.quickSearch) {
        done = true;
      } else if (f.cursor > 1) {
        f.EraseAt(--f.cursor);
        if (f.scroll > 0 && f.scroll + width >= f.Len()) --f.scroll;
      }
    } else if (key == key::Esc) {
      if (f.text == f.entryText) {
        r.cancelled = true;
        f.text.clear();
        done = true;
      } else {
        f.text = f.entryText;
        f.cursor = 1;
        f.StartState();
      }
    } else if (key == key::Enter) {
      bool shifted = (in.LastShift & (platform::ShiftLeft | platform::ShiftRight)) != 0;
      if (shifted && (f.panelCmd || o.nameList)) {
        f.InsertNames(true);
      } else {
        done = true;
      }
    } else if (key == key::Tab || key == key::GreyMinus) {
      done = (cmdLine || form) && !in.FullDosScreen;
    } else if (key == key::F2 || key == key::CtrlO) {
      if (key == key::CtrlO && form) {
        // Ctrl+O means nothing on a form.
      } else if (cmdLine || form) {
        key = key::F2;
        done = true;
      }
    } else if (key == key::ShiftTab) {
      if ((cmdLine || form) && !in.FullDosScreen) {
        if (cmdLine) key = key::OtherPanelToggle;
        done = true;
      }
    } else if (key == key::CtrlP && f.panelCmd) {
      key = key::OtherPanelToggle;
      done = true;
    } else if (key == key::AltF8 && cmdLine) {
      if (s.hooks.HistoryMenu(s, f.text)) {
        key = key::Enter;
        done = true;
      }
    } else if (key == key::F10) {
      if (cmdLine) {
        // The caller ends the program on a Yes.
        // On a terminal too small to show the question, F10 alone quits.
        if (s.console.TooSmall() || AskYesNo(s, "Quit Pellmar?", {.help = o.help})) {
          r.quit = true;
          done = true;
        }
      } else {
        if (!form) r.cancelled = true;
        done = true;
      }
    } else if (key == key::Up || key == key::Down) {
      if (cmdLine || form) {
        bool ctrl = ShiftState(s, ShiftQuery::Ctrl) || (in.LastShift & platform::ShiftCtrl);
        if (in.FullDosScreen || ctrl) {
          f.Recall(key == key::Up);
        } else {
          done = true;
        }
      }
    } else if (key == key::CtrlF1 || key == key::CtrlF2) {
      done = cmdLine;
    } else if (f.panelCmd && EndsPanelCommandLine(key)) {
      done = true;
    } else if (!EndsPanelCommandLine(key)) {
      Click(s);
    }
    if (o.onChange && !done) o.onChange(f.text);
  }

  // End of input.
  f.scroll = 0;
  std::string result = o.keepSpaces ? f.text : Trim(f.text);
  if (result.size() > MaxResult) result.resize(MaxResult);
  text = result;
  f.text = result;
  f.Draw(false);
  r.endKey = key;
  in.LastKey = key;
  in.Cancelled = r.cancelled;
  if (cmdLine) {
    if (key == key::Esc) {
      GotoXY(s, entryCursor.Column, entryCursor.Row);
      PutText(s, Spaces(80 - entryCursor.Column + 1), entryCursor.Row, entryCursor.Column,
              s.screen.Video.CurrentAttr);
    } else if (key == key::Enter) {
      r.commandEntered = !result.empty();
      if (in.FullDosScreen && result.empty()) WriteConsole(s, "\r\n");
    } else {
      // The line is read again from where it began once the key is dealt with; a cursor
      // left behind the text would start the next field there and show the text twice.
      GotoXY(s, entryCursor.Column, entryCursor.Row);
    }
  } else {
    GotoXY(s, entryCursor.Column, entryCursor.Row);
  }
  return r;
}

}  // namespace pellmar::ui
