// The copy and move engine: copying one file block by block with its time stamp and
// attributes, renaming or moving one file inside a drive. Its questions ("File
// exists!", "Readonly! Continue?", "Stop process?") and its progress go through the
// OperationUi the caller hands in; every call returns how it ended. Paths are full DOS
// paths of at most 80 characters; the command-scoped flags live in FileOpsState::flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fileops/operation_ui.hpp"
#include "platform/dos.hpp"
#include "ui/help_topics.hpp"

namespace pellmar {
struct Session;
}

namespace pellmar::fileops {

// One copy block: 64 KB. (A 16-bit DOS count stops one byte short of it; blocks that end
// mid-page cost a third of the speed of a copy on the host's page cache.)
constexpr size_t CopyBufferSize = 65536;
using platform::MaxPathLength;
// The attributes a copy takes from its source.
constexpr uint8_t CopiedAttrs =
    platform::AttrReadOnly | platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;

// True when the file at path is read-only and must be left alone; false when it is not
// read-only or its read-only bit was cleared. panel is where the question is shown.
bool ConfirmReadOnly(Session& s, OperationUi& opUi, int panel, std::string_view path, bool silent);

// Copies source to target (which must not be the source itself): Done, Declined (a
// read-only target left alone), Stopped or Failed. Never asks "File exists!". On any
// failure no part of the target remains and the source is untouched.
Outcome CopyOneFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                    bool isCopy, bool silent);

// CopyOneFile for a source whose attributes are known (from a directory search);
// targetAbsent: the target directory was just created, so no target can exist yet.
Outcome CopyFoundFile(Session& s, OperationUi& opUi, std::string_view source, uint8_t attr,
                      std::string_view target, bool isCopy, bool silent, bool targetAbsent = false);

// The copy buffer, made at the first copy; false (memory reported, keepGoing cleared)
// when there is no memory for it.
bool EnsureCopyBuffer(Session& s, OperationUi& opUi);

// One copy between open handles: a source opened for reading and a file made with
// CreateSide (or WalkCreateSide).
struct CopyStreams {
  int source = -1, side = -1;
  int64_t size = 0;   // for the progress bar
  uint32_t time = 0;  // the source's time stamp, when timed
  bool timed = false;
  uint8_t attr = 0;                         // the copy's attributes
  std::string_view sourceName, targetName;  // for the progress window
  bool isCopy = true;
};
// Copies the bytes behind the progress window, then gives the copy its time stamp,
// attributes and name (CommitSide); on a failure or a stop it is dropped (AbandonSide).
// Both handles are closed. Done, Stopped or Failed.
Outcome CopyIntoSide(Session& s, OperationUi& opUi, const CopyStreams& c);

// The same for the files of held directories (a structure walk, a command over many
// entries of one panel), each directory resolved once:
//
// The read-only question for an existing target of dir, shown over panel (silent: as
// in CopyOneFile); true when it must be left alone, else its read-only bit is clear.
bool KeepReadOnlyHeld(Session& s, OperationUi& opUi, int panel, platform::WalkDir& dir,
                      const platform::WalkEntry& target, bool silent);
// Copies file e of from into to (old: the existing target there, already asked about,
// or nullptr): Done, Stopped or Failed. An old target keeps its bytes and its read-only
// bit unless the copy is complete.
Outcome CopyHeld(Session& s, OperationUi& opUi, platform::WalkDir& from,
                 const platform::WalkEntry& e, platform::WalkDir& to,
                 const platform::WalkEntry* old, bool isCopy);

// Gives source the name target (moving it within its drive): Done (also when target is
// source under another name), Skipped ("Skip this file"), Declined (a read-only target
// left alone), Stopped (Esc in "File exists!") or Failed.
Outcome RenameFile(Session& s, OperationUi& opUi, std::string_view source, std::string_view target,
                   std::string_view checkPath, bool noExistCheck, bool clearAttributes,
                   bool silent);

// Copies entry index of the active panel to target, asking "File exists!" first unless
// overwriteAll or newerOnly is set; Done untags the entry, and so does Declined for a
// copy (a move must keep its source then). Failed has been reported to the user.
Outcome CopyPanelEntry(Session& s, OperationUi& opUi, int index, std::string_view target,
                       bool isCopy);

// CopyPanelEntry into directory to for entry index of the active panel, whose
// directory is held as from; entries the held directories cannot copy as such (links,
// files behind links) go through CopyPanelEntry.
Outcome CopyPanelEntryHeld(Session& s, OperationUi& opUi, int index, platform::WalkDir& from,
                           platform::WalkDir& to, bool isCopy);

// The file-exists test: a search for path with read-only, hidden, system and archive.
bool TargetExists(Session& s, std::string_view path);

// The active panel's directory joined with the plain name of entry index (1-based).
std::string EntryPath(Session& s, int index);

}  // namespace pellmar::fileops
