// The drive scan into the tree file, and the tree file read back. The scan walks the
// whole drive of the active panel with the tree walker, one line per directory in the
// order the walk finds them, draws the connectors and writes the tree file (base name +
// ".TRE" in the drive's root, read-only, hidden and archive) to the side, so that a scan
// that fails or is stopped leaves the old file as it was.
#pragma once

#include <string>

#include "tree/tree_table.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::tree {

// The tree file of a drive: "C:\PELLMAR.TRE".
std::string TreeFilePath(Session& s, char drive);

// "Skip defined ignored directories?": false only when the question was left with Esc;
// skip receives the answer.
bool AskSkipIgnored(Session& s, bool& skip);

// Scans the active panel's drive and writes its tree file. False when the drive's root
// cannot be written, the scan was stopped, a directory lay too deep or the file could
// not be written (the user has been told why).
bool BuildTree(Session& s, bool skipIgnored);

// Reads the tree file of the active panel's drive. False when there is none, or when it
// cannot be a tree (fewer lines than the header, the "Root" line and the end marker, or
// more lines than the table holds).
bool ReadTree(Session& s, TreeTable& t);

}  // namespace pellmar::tree
