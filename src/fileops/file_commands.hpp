// The panel file commands: Copy, rename/move, make directory, copying and moving whole
// directory structures, attributes and time stamps. Each works on the active panel's
// operation set, asks its questions, calls the copy engine or the tree walker, and marks
// the panels whose directories changed for re-reading.
#pragma once

#include <string>

#include "platform/dos.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// The forms of StructureCommand.
enum class StructureKind { Xcopy, YmoveSameDrive, YmoveOtherDrive };

void CopyCommand(Session& s);
void RenMovCommand(Session& s);
void MkDirCommand(Session& s);
void StructureCommand(Session& s, StructureKind kind);
void AttribCommand(Session& s);
void TouchCommand(Session& s);

// The key map's names for the same commands.
inline void RenameMoveCommand(Session& s) { RenMovCommand(s); }
inline void MakeDirectoryCommand(Session& s) { MkDirCommand(s); }
void XcopyCommand(Session& s);
// Ymove: the one-drive form when both panels' directories are on the same drive.
void YmoveCommand(Session& s);

// True when the active panel has something to act on: a tagged entry, or a current
// entry that is neither ".." nor the empty-panel placeholder.
bool Actionable(Session& s);
// The other panel's directory without its trailing backslash (a root keeps it), or
// empty when both panels show the same directory.
std::string DefaultTarget(Session& s);
// The name a "*" pattern gives entry name n (for the second and later entries, prev is
// the name given to the entry before). Empty when the entry is to be left alone.
std::string StarRename(const std::string& answer, const std::string& name, const std::string& prev);

// Touch: the date as MM-DD-YYYY and the time as HH:MM:SS, and the reading of a typed
// answer, which must be a calendar date from 1980 to 2107 or a time of day.
std::string DateText(const platform::DosDateTime& t);
std::string TimeText(const platform::DosDateTime& t);
bool ParseTouchAnswer(const std::string& text, bool date, platform::DosDateTime& t);

}  // namespace pellmar::fileops
