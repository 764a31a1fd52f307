// The six kinds of the editor window. The numbers are the ones the editor's callers and
// its help topics are arranged by: the read-only kinds are View and TreeList, the kinds
// from TreeList on draw their text in the frame colours.
#pragma once

#include <cstdint>

namespace pellmar::ui {

enum class EditorKind : uint8_t { WindowEdit = 0, FullEdit, View, TreeList, MenuSelect, MenuEdit };

inline bool IsReadOnlyKind(EditorKind k) { return k == EditorKind::View || k == EditorKind::TreeList; }

}  // namespace pellmar::ui
