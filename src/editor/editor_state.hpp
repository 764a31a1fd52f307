// State of the editor that lasts for the whole run: the editing settings, the last texts
// searched for and put in, and the remembered choices of the four line menus. One
// instance lives in the Session; nothing of it is written to the configuration file.
#pragma once

#include <cstdint>
#include <string>

namespace pellmar::editor {

struct EditorState {
  bool InsertMode = true;
  bool AutoIndent = true;
  bool WordWrap = false;
  int TabWidth = 8;
  int RightMargin = 78;
  bool PlainDisplay = true;
  // Find and replace.
  std::string LastFind, LastTreeFind, LastReplace;
  bool LastWasReplace = false;
  // The four line menus offer their last choice.
  char CaseChoice = 'U', JustifyChoice = 'L', ShiftChoice = 'L', TabChoice = 'D';
  // Flags a caller sets around one full-screen call.
  bool LogFileMode = false, TodoFileMode = false, CommandsFileMode = false;
  // The menu title of MenuSelect and MenuEdit: true for the local menu.
  bool LocalMenu = false;
};

}  // namespace pellmar::editor
