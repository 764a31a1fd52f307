// The editor's key table and the commands each kind permits.
#include "editor/editor_keys.hpp"

#include <array>

#include "platform/keys.hpp"

namespace pellmar::editor {

namespace {

namespace k = key;
using ui::EditorKind;

// Codes of the keys the shared key names do not hold.
constexpr uint8_t ShiftF(int n) { return static_cast<uint8_t>(k::ShiftF1 + n - 1); }
// Relies on the codes of the ten keys running upward without a gap from the first: CtrlF(10) is
// CtrlF1 + 9. n counts from 1.
constexpr uint8_t CtrlF(int n) { return static_cast<uint8_t>(k::CtrlF1 + n - 1); }
constexpr uint8_t AltF(int n) { return static_cast<uint8_t>(k::AltF1 + n - 1); }
constexpr uint8_t F(int n) { return static_cast<uint8_t>(k::F1 + n - 1); }

// Row order is search order, so a row placed earlier wins over a later one with the same keys. A
// row whose Second is 0 is complete after one key; CtrlJ instead starts two rows, told apart by
// CtrlK or Esc. Several keys may lead to one command, as F2 and CtrlS do for Save.
constexpr auto Table = std::to_array<KeyRow>({
    {k::CtrlP, 0, Cmd::LiteralNext},
    {k::Enter, 0, Cmd::Enter},
    {k::Esc, 0, Cmd::Quit},
    {F(10), 0, Cmd::Quit},
    {k::CtrlZ, 0, Cmd::RestoreLine},
    {k::Home, 0, Cmd::LineHome},
    {k::End, 0, Cmd::LineEnd},
    {k::Left, 0, Cmd::CharLeft},
    {k::Right, 0, Cmd::CharRight},
    {k::Up, 0, Cmd::LineUp},
    {k::Down, 0, Cmd::LineDown},
    {k::PgUp, 0, Cmd::PageUp},
    {k::PgDn, 0, Cmd::PageDown},
    {k::CtrlPgUp, 0, Cmd::WindowTop},
    {k::CtrlPgDn, 0, Cmd::WindowBottom},
    {k::CtrlHome, 0, Cmd::TextTop},
    {k::CtrlEnd, 0, Cmd::TextEnd},
    {k::CtrlJ, k::CtrlK, Cmd::TextEnd},
    {k::CtrlJ, k::Esc, Cmd::TimeStamp},
    {k::CtrlRightBracket, k::Esc, Cmd::LogStartLine},
    {k::CtrlCaret, k::Esc, Cmd::MarkUnmodified},
    {k::CtrlLeft, 0, Cmd::WordLeft},
    {k::CtrlRight, 0, Cmd::WordRight},
    {k::Backspace, 0, Cmd::Backspace},
    {k::CtrlBackspace, 0, Cmd::DeleteWordLeft},
    {k::Del, 0, Cmd::DeleteChar},
    {k::CtrlG, 0, Cmd::DeleteChar},
    {k::CtrlT, 0, Cmd::DeleteWord},
    {k::CtrlE, 0, Cmd::DeleteToEnd},
    {k::CtrlY, 0, Cmd::DeleteLine},
    {k::Tab, 0, Cmd::Tab},
    {k::Ins, 0, Cmd::InsertToggle},
    {CtrlF(10), 0, Cmd::IndentToggle},
    {k::CtrlW, 0, Cmd::WrapToggle},
    {CtrlF(9), 0, Cmd::TabToggle},
    {k::AltW, 0, Cmd::TabWrapToggle},
    {AltF(10), 0, Cmd::DisplayToggle},
    {k::CtrlB, 0, Cmd::Reformat},
    {CtrlF(8), 0, Cmd::RightMarginPrompt},
    {F(1), 0, Cmd::Help},
    {F(2), 0, Cmd::Save},
    {k::CtrlS, 0, Cmd::Save},
    {F(3), 0, Cmd::FindNext},
    {F(4), 0, Cmd::Find},
    {k::CtrlF, 0, Cmd::Find},
    {AltF(4), 0, Cmd::Replace},
    {k::CtrlR, 0, Cmd::Replace},
    {F(5), 0, Cmd::BlockCopy},
    {F(6), 0, Cmd::BlockMove},
    {F(7), 0, Cmd::BlockBegin},
    {F(8), 0, Cmd::BlockEnd},
    {F(9), 0, Cmd::BlockHide},
    {AltF(8), 0, Cmd::BlockDelete},
    {AltF(5), 0, Cmd::BlockWrite},
    {AltF(6), 0, Cmd::FileRead},
    {k::CtrlX, 0, Cmd::Cut},
    {k::CtrlV, 0, Cmd::Paste},
    {AltF(2), 0, Cmd::Print},
    {AltF(1), 0, Cmd::AsciiChart},
    {ShiftF(6), 0, Cmd::CaseMenu},
    {ShiftF(7), 0, Cmd::JustifyMenu},
    {ShiftF(8), 0, Cmd::ShiftMenu},
    {ShiftF(9), 0, Cmd::TabMenu},
    {k::AltU, 0, Cmd::UpperCase},
    {k::AltI, 0, Cmd::InvertCase},
    {k::AltL, 0, Cmd::LowerCase},
    {k::AltC, 0, Cmd::CenterLine},
    {CtrlF(1), 0, Cmd::SetMarker1},
    {CtrlF(2), 0, Cmd::SetMarker2},
    {CtrlF(3), 0, Cmd::SetMarker3},
    {ShiftF(1), 0, Cmd::GoMarker1},
    {ShiftF(2), 0, Cmd::GoMarker2},
    {ShiftF(3), 0, Cmd::GoMarker3},
    {ShiftF(10), 0, Cmd::InsertDate},
    {k::CtrlQ, 0, Cmd::InsertDate},
});

}  // namespace

// The span points at the constant table itself, so it stays valid for the whole run.
std::span<const KeyRow> EditorKeyTable() { return Table; }

std::span<const ui::CommandRow> EditorCommandRows() {
  // Filled on the first call and constant from then on. The returned span views this vector, so
  // the vector has to be static and must not grow later.
  static const std::vector<ui::CommandRow> rows = [] {
    std::vector<ui::CommandRow> out;
    // Copying in table order keeps the search order. Cmd is itself based on uint8_t, so the cast
    // loses nothing.
    for (const KeyRow& r : EditorKeyTable())
      out.push_back({{r.First, r.Second}, static_cast<uint8_t>(r.Command)});
    return out;
  }();
  return rows;
}

// A range test on the enum's order: a movement command added outside LineHome through WordRight is
// not recognised here, and any other command put between them would be permitted in viewers and
// the tree.
bool IsCursorMove(Cmd c) { return c >= Cmd::LineHome && c <= Cmd::WordRight; }

// The three editing kinds take every command; the other kinds list what they take, so a new
// command stays refused there until it is added.
bool Permitted(EditorKind kind, Cmd c) {
  switch (kind) {
    case EditorKind::FullEdit:
    case EditorKind::WindowEdit:
    case EditorKind::MenuEdit:
      return true;
    case EditorKind::View:
      // Find and FindNext are let through but Replace is not, since it would change the text.
      return c == Cmd::Quit || IsCursorMove(c) || c == Cmd::FindNext || c == Cmd::Help ||
             c == Cmd::DisplayToggle || c == Cmd::Find || c == Cmd::TabWrapToggle;
    case EditorKind::TreeList:
      return c == Cmd::TypeChar || c == Cmd::Enter || c == Cmd::Quit || IsCursorMove(c) ||
             c == Cmd::FindNext || c == Cmd::Help || c == Cmd::Save || c == Cmd::BlockCopy;
    case EditorKind::MenuSelect:
      // The range stops at TextEnd, so WordLeft and WordRight are refused here although
      // IsCursorMove accepts them.
      return c == Cmd::TypeChar || c == Cmd::Enter || c == Cmd::Quit ||
             (c >= Cmd::LineHome && c <= Cmd::TextEnd) || c == Cmd::Help || c == Cmd::Find;
  }
  // Reached when kind holds none of the listed values; nothing is permitted then.
  return false;
}

}  // namespace pellmar::editor
