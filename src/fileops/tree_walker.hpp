// The tree walker behind every whole-structure operation: wipe, total size, structure
// copy and move, and the drive scan of the directory tree. It never descends through a
// directory link: a wipe removes the link itself, copies and moves recreate or move the
// link, totals and scans skip it. Flags live in FileOpsState::walk.
#pragma once

#include <string_view>

#include "fileops/fileops_state.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// Walks source (and target in the copy and move modes). False when the walk was refused
// at its start (wipe declined, or the source cannot be entered); failures inside the walk
// clear walk.walkOk.
bool WalkTree(Session& s, std::string_view source, std::string_view target, WalkMode mode);

// True when a search for pattern with all attributes finds anything but "." and "..".
bool DirHasEntries(Session& s, std::string_view pattern);

}  // namespace pellmar::fileops
