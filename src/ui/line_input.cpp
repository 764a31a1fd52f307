// The line input field. It edits a text in place, one key per cycle, and hands back to the
// caller every key that the modes of the call say ends the input. "The panels' command
// line" is cmdLine with FullDosScreen off: there most keys that are not editing keys end
// the input so that the panel routine can dispatch them. Positions are 1-based; the
// cursor may stand up to one place behind the maximum length.
#include "ui/line_input.hpp"

#include <algorithm>

#include "core/session.hpp"
#include "core/startup.hpp"
#include "editor/help_viewer.hpp"
#include "lists/history.hpp"
#include "panels/scan.hpp"
#include "platform/shell_quote.hpp"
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
  return InRange(k, 1, 26) || k == 131 || k == 132 || InRange(k, 133, 142) ||
         InRange(k, 154, 157) || InRange(k, 167, 169) || InRange(k, 179, 186) ||
         InRange(k, 187, 196) || k == 197 || k == 198 || k == 201 || k == 209 ||
         InRange(k, 212, 241) || k == 246;
}

struct Field {
  Session& s;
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
    auto& in = s.input;
    firstKeyReplaces = !(cmdLine || in.NameListField || in.OverwriteField);
    cursorToEnd = cmdLine || in.NameListField;
  }

  void Draw(bool marked) {
    bool password = s.input.PasswordPromptActive;
    for (int i = 1; i <= width; ++i) {
      int pos = scroll + i;
      bool inText = pos <= Len();
      char ch = inText ? (password ? '*' : text[static_cast<size_t>(pos - 1)]) : ' ';
      uint8_t a = inText && marked ? Slot(s.screen, 0) : attr;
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
    int count = lists::HistoryCount(s);
    if (count == 0) return;
    historyIndex += older ? -1 : 1;
    if (historyIndex < 1) historyIndex = count;
    if (historyIndex > count) historyIndex = 1;
    text = lists::HistoryEntry(s, historyIndex).substr(0, MaxFieldText);
    entryText = text;  // the recalled line counts as the caller's text
    cursor = 1;
    cursorToEnd = true;
  }

  // The name of an entry as it goes into the field: on the command line the host name
  // (or path) quoted for the shell, elsewhere the DOS name.
  std::string EntryWord(const panels::FileEntry& e, bool withPaths) {
    const auto& p = s.ActiveP();
    if (cmdLine) {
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

void LineInput(Session& s, int row, int column, int width, int maxLength, uint8_t attr,
               std::string& text, bool upperCase, bool cmdLine, bool updateBar, int helpTopic) {
  auto& in = s.input;
  in.PendingCommandText.clear();
  in.Cancelled = false;
  in.AltKeyUsed = false;
  in.CtrlEnterUsed = false;
  in.CommandEntered = false;

  Field f{s,
          row,
          column,
          width,
          maxLength,
          attr,
          cmdLine,
          cmdLine && !in.FullDosScreen,
          text.substr(0, MaxFieldText),
          {}};
  f.cursor = std::max(1, in.StartCursorPos);
  f.insert = !in.OverwriteField;
  f.StartState();
  f.historyIndex = lists::HistoryCount(s) + 1;
  SavedCursor entryCursor = SaveCursor(s);
  f.entryText = f.text;
  const bool formOrPrompt = in.FormField || in.InPromptBox || in.FullDosScreen;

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
      if (in.StartCursorPos <= 1 && f.Len() + column <= 80) f.cursor = f.Len() + 1;
    }
    in.StartCursorPos = 1;
    f.cursor = std::min(f.cursor, maxLength + 1);
    if (f.scroll + width < f.cursor) f.scroll = f.cursor - width - 1;
    if (f.cursor < f.scroll + 1) f.scroll = f.cursor - 1;
    f.Draw(f.firstKeyReplaces);
    GotoXY(s, column + f.cursor - f.scroll - 1, row);

    in.EndOnResize = f.panelCmd;
    key = WaitKey(s, updateBar);
    in.EndOnResize = false;
    if (in.InputClosed) {
      // Nothing more will be typed: leave as with Esc on an unchanged field.
      f.text.clear();
      in.Cancelled = true;
      key = key::Esc;
      break;
    }
    if (upperCase && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    bool ctrlShiftKey = (in.LastShift & platform::ShiftCtrl) &&
                        (in.LastShift & (platform::ShiftLeft | platform::ShiftRight));

    if (f.firstKeyReplaces && key != key::F1) {
      f.firstKeyReplaces = false;
      if (InRange(key, 32, 125) || key == key::Del) {
        f.text.clear();
        f.cursor = 1;
      }
    }

    if ((key == key::F3 || key == key::F4) && in.ViewEditKeysEnd) {
      done = true;
    } else if (f.panelCmd && AltCodeChar(key) != 0) {
      key = static_cast<uint8_t>(AltCodeChar(key));
      in.AltKeyUsed = true;
      done = true;
    } else if (cmdLine && ((in.CtrlShiftBar && ShiftState(s, 6)) || ctrlShiftKey)) {
      if (InRange(key, key::CtrlF1, key::CtrlF10)) {
        key = static_cast<uint8_t>(key - key::CtrlF1 + key::F11);
        done = true;
      }
    } else if (InRange(key, 32, 126) ||
               (width == 19 && key != key::Enter && key != key::Backspace && key != key::F1)) {
      char c = static_cast<char>(key);
      if (f.panelCmd && in.QuickSearchActive) {
        done = true;
      } else if (f.panelCmd && f.text.empty() &&
                 std::string_view("*+-/=?").find(c) != std::string_view::npos) {
        done = true;
      } else if (cmdLine && f.text.empty() && key == '`') {
        if (lists::HistoryMenu(s, f.text)) {
          key = key::Enter;
          done = true;
        }
      } else if (cmdLine && f.text.empty() && key == '~') {
        in.LastKey = key;
        if (lists::CommandsMenu(s, f.text)) {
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
      done = in.FormField;
    } else if (key == key::CtrlBackslash) {
      done = !in.InPromptBox;
    } else if (key == key::F1) {
      editor::ShowHelp(s, helpTopic);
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
      if (in.CtrlEnterAsEnter) {
        key = key::Enter;
        in.CtrlEnterUsed = true;
        done = true;
      } else if (f.panelCmd || in.NameListField) {
        f.InsertNames(false);
      }
    } else if (key == key::CtrlE || key == key::CtrlX) {
      if (cmdLine) f.Recall(key == key::CtrlE);
    } else if (key == key::Left || key == key::Right) {
      if (f.panelCmd && !in.FormField) {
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
      if (formOrPrompt && !in.OverwriteField) {
        f.insert = !f.insert;
      } else {
        done = f.panelCmd;
      }
    } else if (key == key::Del) {
      f.EraseAt(f.cursor);
    } else if (key == key::Backspace) {
      if (in.QuickSearchActive) {
        done = true;
      } else if (f.cursor > 1) {
        f.EraseAt(--f.cursor);
        if (f.scroll > 0 && f.scroll + width >= f.Len()) --f.scroll;
      }
    } else if (key == key::Esc) {
      if (f.text == f.entryText) {
        in.Cancelled = true;
        f.text.clear();
        done = true;
      } else {
        f.text = f.entryText;
        f.cursor = 1;
        f.StartState();
      }
    } else if (key == key::Enter) {
      bool shifted = (in.LastShift & (platform::ShiftLeft | platform::ShiftRight)) != 0;
      if (shifted && (f.panelCmd || in.NameListField)) {
        f.InsertNames(true);
      } else {
        done = true;
      }
    } else if (key == key::Tab || key == key::GreyMinus) {
      done = (cmdLine || in.FormField) && !in.FullDosScreen;
    } else if (key == key::F2 || key == key::CtrlO) {
      if (key == key::CtrlO && in.FormField) {
        // Ctrl+O means nothing on a form.
      } else if (cmdLine || in.FormField) {
        key = key::F2;
        done = true;
      }
    } else if (key == key::ShiftTab) {
      if ((cmdLine || in.FormField) && !in.FullDosScreen) {
        if (cmdLine) key = key::OtherPanelToggle;
        done = true;
      }
    } else if (key == key::CtrlP && f.panelCmd) {
      key = key::OtherPanelToggle;
      done = true;
    } else if (key == key::AltF8 && cmdLine) {
      if (lists::HistoryMenu(s, f.text)) {
        key = key::Enter;
        done = true;
      }
    } else if (key == key::F10) {
      if (cmdLine) {
        if (AskYesNo(s, "Quit Pellmar?", true, 0, helpTopic)) {
          core::QuitProgram(s);
          done = true;
        } else {
          in.Cancelled = false;
        }
      } else {
        if (!in.FormField) in.Cancelled = true;
        done = true;
      }
    } else if (key == key::Up || key == key::Down) {
      if (cmdLine || in.FormField) {
        bool ctrl = ShiftState(s, 0) || (in.LastShift & platform::ShiftCtrl);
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
  }

  // End of input.
  f.scroll = 0;
  std::string result = in.KeepSpaces ? f.text : Trim(f.text);
  if (result.size() > MaxResult) result.resize(MaxResult);
  text = result;
  f.text = result;
  f.Draw(false);
  in.LastKey = key;
  if (cmdLine && key != key::Enter) in.PendingCommandText = result;
  if (cmdLine) {
    if (key == key::Esc) {
      GotoXY(s, entryCursor.Column, entryCursor.Row);
      PutText(s, Spaces(80 - entryCursor.Column + 1), entryCursor.Row, entryCursor.Column,
              s.screen.Video.CurrentAttr);
    } else if (key == key::Enter) {
      in.CommandEntered = !result.empty();
      if (in.FullDosScreen && result.empty()) WriteConsole(s, "\r\n");
    } else {
      // The line is read again from where it began once the key is dealt with; a cursor
      // left behind the text would start the next field there and show the text twice.
      GotoXY(s, entryCursor.Column, entryCursor.Row);
    }
  } else {
    GotoXY(s, entryCursor.Column, entryCursor.Row);
  }
}

}  // namespace pellmar::ui
