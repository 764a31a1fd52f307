// Temporaries of files written to the side: their names, the table of live ones that the
// exit paths remove (also from a signal handler), and the rule that tells a stale one.
//
// A temporary is named ".pellmar-<pid>-<hex>.tmp" in the directory of the file it will
// become. Directory searches and walks never show such names. One is stale when no live
// program can still be writing it: it is not ours, and the process named in it is gone
// or it has not changed for a day.
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

// A fresh temporary name for this process.
std::string NewSideName();
// True for names of the form the layer gives its temporaries.
bool IsSideName(std::string_view hostName);

// Records a live temporary (dirFd stays open while it is recorded); the slot, or -1
// when the table is full (the temporary is then only removed by its owner).
int RememberTemporary(int dirFd, const std::string& name);
void ForgetTemporary(int slot);
// Removes every recorded temporary; async-signal-safe (for exit and signal paths).
void RemoveTemporaries();

// True when the temporary name in dirFd may be removed.
bool IsStaleSide(int dirFd, const char* name);
// Removes the stale temporaries of the directory dirFd; how many went.
int RemoveStaleSides(int dirFd);

}  // namespace pellmar::platform
