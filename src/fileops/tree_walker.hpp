// The tree walker behind every whole-structure operation: wipe, total size, structure
// copy and move, and the drive scan of the directory tree. It never descends through a
// directory link: a wipe removes the link itself, copies and moves recreate or move the
// link, totals and scans skip it. Its questions and the key bar go through the caller's
// OperationUi; what it finds goes to the caller's visitor.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileops/fileops_state.hpp"
#include "fileops/operation_ui.hpp"
#include "platform/dos.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// Told of what a walk finds, before the walk acts on it. Returning false ends the whole
// walk, which then reports Outcome::Stopped.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // A directory below the walk's start, before the walker enters it; parent ends in a
  // backslash.
  virtual bool Directory(std::string_view parent, std::string_view name) {
    (void)parent, (void)name;
    return true;
  }
  // A file or a link (never followed) in dir, which ends in a backslash; size in bytes.
  virtual bool File(std::string_view dir, std::string_view name, uint8_t attr, int64_t size) {
    (void)dir, (void)name, (void)attr, (void)size;
    return true;
  }
  // ScanTree: a file as its held directory and entry (dirPath ends in a backslash), for a
  // visitor that reads files: opened there (WalkOpenFile) they need no path resolution.
  virtual bool HeldFile(platform::WalkDir& dir, const platform::WalkEntry& entry,
                        std::string_view dirPath) {
    (void)dir;
    return File(dirPath, entry.Name, entry.Attr, entry.Size);
  }
};

struct WalkOptions {
  bool askWipe = false;      // ask "Wipe entire substructure?" before a wipe of a full directory
  bool removeDirs = true;    // remove each source directory after emptying it
  bool skipIgnored = false;  // skip the configured ignored directories (the tree scan)
  WalkVisitor* visitor = nullptr;
};

// Walks source (and target in the copy and move modes). Done; Declined when the wipe
// was refused at its start; Skipped when source is a link that the mode leaves alone;
// Stopped by the user or the visitor; Failed when the source cannot be entered or
// something inside could not be done (the rest of the walk still runs where it can).
Outcome WalkTree(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                 WalkMode mode, const WalkOptions& options = {});

// True when a search for pattern with all attributes finds anything but "." and "..".
bool DirHasEntries(Session& s, std::string_view pattern);

}  // namespace pellmar::fileops
