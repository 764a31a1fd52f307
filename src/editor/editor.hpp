// The editor: one text component in six kinds of window (the full-screen editor, the
// viewer, the small window editor, the tree list and the two menu windows).
#pragma once

#include <functional>
#include <string>

#include "ui/editor_kind.hpp"
#include "ui/messages.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::editor {

struct EditRequest {
  std::string FileName;  // at most 80 characters
  ui::EditorKind Kind = ui::EditorKind::FullEdit;
  // The window in screen rows and columns: the status line on Top, the text below it
  // (inside a frame for the tree list and the menu windows). Bottom 0 = the last row
  // above the function-key bar.
  int Top = 1, Left = 1, Bottom = 0, Right = 80;
  int InitialLine = 0;
  // TreeList: the text of the top line between its corners (width characters) for the
  // cursor line; without it the top line names the current directory.
  std::function<std::string(int line, int width)> TreeTitle;
};

struct EditResult {
  int Value = 0;       // TreeList: the chosen line, -1 to rebuild the tree, 0 on Esc
  ui::Msg Error{};     // a load error's message (EditorDetail: none), for the caller to show
  std::string Chosen;  // MenuSelect: the chosen line without outer spaces
  bool EditRequested = false;  // MenuSelect: F4 asked to edit the menu
  bool Saved = false;          // the file was written
};

// Opens the editor on a file in a window the caller has made room for, runs it until it
// closes and reports back.
EditResult EditFile(Session& s, const EditRequest& request);

// The full-screen editor (FullEdit) or viewer (View) over the whole screen: saves what is
// on the screen, runs the editor, puts the screen back and shows a load error.
EditResult EditFullScreen(Session& s, const std::string& fileName, ui::EditorKind kind);

}  // namespace pellmar::editor
