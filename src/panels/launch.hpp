// Launching files, user menus and hotkey commands: what Enter, F3, F4 and their forms do
// on a file (run it, run the program associated with its extension, view or edit it with
// the internal or an external program), the user main and local menus, and the ten
// hotkeys with their small command language ("+" edits a file, "?" completes a command
// in a prompt, "!" stands for the file under the cursor).
//
// A command built here goes to the main loop through the command line, or runs at once
// (exec::RunDirect) when its swap flag is clear. Every file name put into a command is
// the file's host name quoted for the shell, so a name can never become shell syntax.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::panels {

// Enter, F3, F4, Alt+F3, Alt+F4, Shift+F3, Shift+F4 and Ctrl+F4 on the entry under panel
// n's cursor. fromKey: the user pressed the key (the find-files list's jump does not),
// so that a program with its swap flag set goes through the command line.
void OpenEntry(Session& s, int n, uint8_t key, bool fromKey = true);

struct Association {
  int Index = 0;  // 1 to 32; 0 when none matched
  std::string Command;
  bool Swap = false;
};
// The first association whose pattern matches the extension (".TXT", or "" without one)
// and that serves F3 (onView) or Enter.
Association FindAssociation(const Session& s, std::string_view extension, bool onView);

// The user main menu (which 1) or the local menu (which 2).
void UserMenu(Session& s, int which);
// Runs the text of a menu line after its "~", or of a hotkey, by the command language.
// unswapped: the run goes without swapping (a hotkey whose swap flag is clear).
void RunMenuCommand(Session& s, std::string_view text, bool unswapped = false);
// Hotkey n (1 to 10).
void Hotkey(Session& s, int n);

// The shell word for the file under panel n's cursor (its host name, quoted; a name
// that begins with "-" is given as "./" and the name, so that no program takes it for
// an option). Empty on the placeholder or a name that does not resolve.
std::string EntryWord(Session& s, int n, bool fullPath = false);

}  // namespace pellmar::panels
