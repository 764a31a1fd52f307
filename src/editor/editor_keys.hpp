// The editor's commands, its key table and which commands each kind of window permits.
//
// The key table is rows of one or two keys and a command. A key is a one-byte key code
// (an extended key is a code of 128 or more); the second key of a two-key sequence is
// matched in upper case with the Ctrl form of its letter, so Ctrl+J then K and Ctrl+J
// then Ctrl+K are one sequence.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ui/editor_kind.hpp"
#include "ui/keyboard.hpp"

namespace pellmar::editor {

enum class Cmd : uint8_t {
  None = 0,
  TypeChar,
  LiteralNext,
  Enter,
  Quit,
  RestoreLine,
  // Cursor movements, LineHome through WordRight.
  LineHome,
  LineEnd,
  CharLeft,
  CharRight,
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  WindowTop,
  WindowBottom,
  TextTop,
  TextEnd,
  WordLeft,
  WordRight,
  // Editing.
  Backspace,
  DeleteWordLeft,
  DeleteChar,
  DeleteWord,
  DeleteToEnd,
  DeleteLine,
  Tab,
  InsertToggle,
  IndentToggle,
  WrapToggle,
  TabToggle,
  TabWrapToggle,
  DisplayToggle,
  Reformat,
  RightMarginPrompt,
  Help,
  Save,
  FindNext,
  Find,
  Replace,
  BlockCopy,
  BlockMove,
  BlockBegin,
  BlockEnd,
  BlockHide,
  BlockDelete,
  BlockWrite,
  FileRead,
  Cut,
  Paste,
  Print,
  AsciiChart,
  CaseMenu,
  JustifyMenu,
  ShiftMenu,
  TabMenu,
  UpperCase,
  InvertCase,
  LowerCase,
  CenterLine,
  SetMarker1,
  SetMarker2,
  SetMarker3,
  GoMarker1,
  GoMarker2,
  GoMarker3,
  InsertDate,
  LogStartLine,
  TimeStamp,
  MarkUnmodified,
};

struct KeyRow {
  uint8_t First = 0;
  uint8_t Second = 0;  // 0: a one-key row
  Cmd Command = Cmd::None;
};

// The whole key table, in search order.
std::span<const KeyRow> EditorKeyTable();

// The table as the rows the keyboard's ReadCommand searches (built once).
std::span<const ui::CommandRow> EditorCommandRows();

bool Permitted(ui::EditorKind kind, Cmd c);
bool IsCursorMove(Cmd c);

}  // namespace pellmar::editor
