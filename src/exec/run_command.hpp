// Running DOS commands: the prompt in front of the command line, the split of a command,
// the run through the command interpreter (the platform's child runner: a pseudo-terminal
// on the DOS screen), direct runs of menu, association and hotkey programs with their
// file argument, and the recognition of the program's companion tools.
#pragma once

#include <string>
#include <string_view>

#include "exec/exec_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::exec {

// Writes the DOS prompt on the cursor's row and leaves the cursor where the command line
// begins; returns the prompt text.
std::string BuildPrompt(Session& s);

struct SplitResult {
  std::string Program;    // trimmed
  std::string Arguments;  // empty, or starting with a blank
  std::string Switch;     // " /QX" + panel + bottom row for the Z tool, else empty
};
// Splits a command at its first blank, or at a "/" before it (DIR/W is DIR and " /W");
// the companion tool ending in Z gets " /QX", the panel number and the bottom row.
SplitResult SplitCommand(Session& s, std::string_view command);

// Runs one command line: releaseTables for the command line, the command mode and the
// batch file (the association and hotkey tables are read again afterwards); echo writes
// the command on the DOS screen first (batch and direct runs).
void RunCommand(Session& s, std::string_view command, bool releaseTables, bool echo);
// Runs a menu, association or hotkey program at once with its file argument: fileWord
// is the file as the shell must see it (platform::ShellWord), substituted for "!".
void RunDirect(Session& s, std::string_view commandTemplate, std::string_view fileWord);
// The template with the file put in place of " ! ", or after a blank at the end.
std::string SubstituteFile(std::string_view commandTemplate, std::string_view file);
// The text without a leading "&".
std::string StripRunMarker(std::string_view text);
// Sets the clear-screen and stuff-refresh flags for a program (companion tools run over
// the panels when UtilsIntegrated is on).
void CheckCompanion(Session& s, std::string_view program);
// True when the program part names this program itself (with or without an extension).
bool IsOwnProgram(const Session& s, std::string_view program);
bool WindowsRunning();
// The status panel's swap line: "Last swap was " and what happened.
std::string LastSwapText(const ExecState& x, char swapDrive);

}  // namespace pellmar::exec
