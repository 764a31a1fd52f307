// The six kinds of the editor window. The numbers are the ones the editor's callers and
// its help topics are arranged by: the read-only kinds are View and TreeList, the kinds
// from TreeList on draw their text in the frame colours.
#pragma once

#include <cstdint>
#include <optional>

namespace pellmar::ui {

enum class EditorKind : uint8_t { WindowEdit = 0, FullEdit, View, TreeList, MenuSelect, MenuEdit };

inline bool IsReadOnlyKind(EditorKind k) {
  return k == EditorKind::View || k == EditorKind::TreeList;
}

// The tree and the menu windows: they stand over the panels' key bar, which then neither
// follows the shift keys nor is taken away for a prompt.
inline bool OverTheBar(std::optional<EditorKind> k) { return k && *k >= EditorKind::TreeList; }

}  // namespace pellmar::ui
