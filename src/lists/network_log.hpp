// The network log and the to-do file: the shared notes file that one user at a time edits
// under its lock file, the notice that it has changed since the user last read it, and the
// user's own to-do file.
#pragma once

#include <cstdint>
#include <string>

namespace pellmar {
struct Session;
}

namespace pellmar::lists {

enum class NoteFile : uint8_t { NetworkLog = 1, Todo = 2 };

// The directory of the log and its lock file, with a trailing backslash: in network mode
// the shared directory when one is named, else the program directory; for one user the
// directory of the user's own files (the program directory unless it is not writable).
std::string LogDirectory(const Session& s);

// Opens the log (under its lock) or the to-do file in the full-screen editor. Reading the
// log stores its stamp in the configuration file and clears the notice.
void OpenNoteFile(Session& s, NoteFile which);

// The log file's packed date and time, 0 when there is none.
int32_t LogFileStamp(Session& s);

// Offers, once until the log is read, to open the log that has changed.
void NetworkLogNotice(Session& s);

}  // namespace pellmar::lists
